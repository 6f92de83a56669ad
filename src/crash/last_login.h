#pragma once
// The account name and machine identifier of the last login, kept where the crash handler can
// read them without locks or allocation: two preallocated slots, the finished one published by
// an atomic index, so a reader never sees a slot that is being written.
#include <cstddef>
#include <string_view>

namespace crash {

inline constexpr size_t kLastLoginFieldSize = 260;  // 259 characters and the terminator

// Called on the user-interface thread as each login starts. Longer texts are cut.
void RecordLastLogin(std::string_view account, std::string_view machine);

// Safe inside a signal handler: pointers to the published, zero-terminated texts ("" before any
// login). They stay valid until the next-but-one RecordLastLogin.
const char* LastLoginAccount();
const char* LastLoginMachine();

}  // namespace crash
