#pragma once
// Percent-encoding of user text placed in query strings (account names in web requests).
#include <string>
#include <string_view>

namespace service {

// Encodes UTF-8 text byte by byte: ASCII letters and digits are kept, every other byte becomes
// "%" and two upper-case hex digits; zero bytes are left out. "张三" -> "%E5%BC%A0%E4%B8%89".
std::string UrlEncode(std::string_view utf8);

}  // namespace service
