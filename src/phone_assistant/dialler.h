#pragma once
// Talking to a running desk-phone assistant: whether it runs (its shared memory opens for
// writing) and a dial request (the digits into the shared memory, then one post of its semaphore).
#include <string_view>
#include <system_error>

#include "phone_assistant/assistant_interface.h"

namespace phone_assistant {

// True when the assistant's shared memory exists and opens for writing.
bool IsAssistantRunning(const AssistantChannel& channel);

// Writes the number without "-" as zero-terminated text at the start of the shared memory, then
// posts the semaphore. The error of the first step that failed, else none.
std::error_code Dial(const AssistantChannel& channel, std::string_view number);

}  // namespace phone_assistant
