#pragma once
// The words the live list highlights (Highkey_tbl), in saving order.
#include <string>
#include <vector>

#include "store/cppsqlite3.h"

namespace keywords {

// In saving order; empty when unreadable.
std::vector<std::string> HighlightKeywords(CppSQLite3DB& db);

// Replaces the stored words by words, in their order, all or nothing. False when the store failed
// (the old words are then kept).
bool SaveHighlightKeywords(CppSQLite3DB& db, const std::vector<std::string>& words);

}  // namespace keywords
