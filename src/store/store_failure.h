#pragma once
// One policy for a store call that failed where the caller can go on without its result: the
// failure is written once to the error stream with what was being done, never swallowed.
#include <string_view>

class CppSQLite3Exception;

namespace store {

void LogStoreFailure(std::string_view action, const CppSQLite3Exception& error);

}  // namespace store
