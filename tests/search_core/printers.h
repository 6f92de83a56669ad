/*
 * Gives googletest PrintTo overloads for SearchRequest, UserMessage and ScopeVerdict, found by
 * argument-dependent lookup in search_core, so a failed EXPECT_EQ prints the fields instead of raw
 * bytes.
 */
#pragma once
// Readable failure output for the search values.
#include <ostream>

#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"

namespace search_core {

inline void PrintTo(const SearchRequest& r, std::ostream* os) {
  *os << "{cities=\"" << r.cities << "\" key1=\"" << r.key_word1 << "\" key2=\"" << r.key_word2
      << "\" type=" << r.msg_type << "}";
}
inline void PrintTo(const UserMessage& m, std::ostream* os) {
  *os << "{\"" << m.text << "\" caption \"" << m.caption << "\"}";
}
inline void PrintTo(const ScopeVerdict& v, std::ostream* os) {
  *os << (v.allowed ? "allowed" : "refused") << " \"" << v.message << "\"";
}

}  // namespace search_core
