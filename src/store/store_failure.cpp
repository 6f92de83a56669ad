#include "store/store_failure.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "store/cppsqlite3.h"

namespace store {

void LogStoreFailure(std::string_view action, const CppSQLite3Exception& error) {
  // A store that stays broken would otherwise repeat the same line on every click.
  static std::mutex mutex;
  static std::set<std::string> told;
  const std::string key(action);
  {
    std::lock_guard lock(mutex);
    if (!told.insert(key).second) return;
  }
  std::fprintf(stderr, "vovuzozo: configuration store: %s failed: %s\n", key.c_str(),
               error.errorMessage().c_str());
}

}  // namespace store
