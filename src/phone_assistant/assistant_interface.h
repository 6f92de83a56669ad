#pragma once
// The fixed points of the desk-phone assistant "话匣助手", an outside program of the service that
// dials a desk telephone. The client and the assistant meet through a named shared-memory block
// (the number to dial, zero-terminated, at its start) and a named semaphore posted once per dial
// request; both are POSIX objects of these names. The demo assistant of tools/desk_phone uses the
// same header.
#include <cstddef>
#include <string>

namespace phone_assistant {

inline constexpr char kSharedMemoryName[] = "/BFMOEBR_QFVNYOXEIUCZS_913752";
inline constexpr char kDialEventName[] = "/WSRGEZN_VDCEBDNUKBGHI_LICPH_073783";
// The size the assistant gives its block; the client writes at most this less the terminator.
inline constexpr size_t kSharedMemorySize = 256;

// The names of one assistant's objects. Tests give each assistant names of its own so that
// parallel runs do not meet.
struct AssistantChannel {
  std::string shared_memory = kSharedMemoryName;
  std::string dial_event = kDialEventName;
};

// The assistant's program file, looked for in the client's data folder first.
inline constexpr char kProgramFileName[] = "DOVadar";
// The assistant's own settings: $XDG_CONFIG_HOME/DOVadar/settings.ini, key Path of group
// [DOVadar], naming the folder it was installed in.
inline constexpr char kSettingsFolderName[] = "DOVadar";
inline constexpr char kSettingsFileName[] = "settings.ini";
inline constexpr char kSettingsGroup[] = "DOVadar";
inline constexpr char kSettingsPathKey[] = "Path";

}  // namespace phone_assistant
