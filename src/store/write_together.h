#pragma once
// Several writes to the configuration store that stand or fall together: a savepoint, so that it
// also works inside a transaction someone else has begun. The writes run in `writes`; when they
// throw, everything they changed is undone and the exception goes on to the caller.
#include <exception>

#include "store/cppsqlite3.h"

namespace store {

template <class Writes>
void WriteTogether(CppSQLite3DB& db, Writes&& writes) {
  db.execDML("savepoint write_together");
  try {
    writes();
  } catch (...) {
    try {
      db.execDML("rollback to write_together");
      db.execDML("release write_together");
    } catch (const CppSQLite3Exception&) {
      // The connection is beyond undoing; the first failure is the one to report.
    }
    throw;
  }
  db.execDML("release write_together");
}

}  // namespace store
