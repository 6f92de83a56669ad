#pragma once
// The configuration store's tables, default rows, schema version and migrations. Every other
// part names the tables and columns as created here.
#include "store/cppsqlite3.h"

namespace store {

inline constexpr int kSchemaVersion = 7;

// Creates every table and the default rows of a new store, in their fixed order.
void CreateSchema(CppSQLite3DB& db);

// True for the versions that have a migration to the current one (3, 4, 5 and 6).
bool HasMigration(int from_version);

// Runs the migration of from_version as separate statements outside a transaction, the version
// row first. Throws on the first failing statement; versions without a migration do nothing.
void MigrateSchema(CppSQLite3DB& db, int from_version);

}  // namespace store
