#pragma once
// Independent tools for looking at store files: the RC4 key stream computed here from SHA-1 and
// RC4 directly, and page-by-page decipherment of a whole file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace storetest {

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// The first n bytes of the RC4 stream keyed by the first 16 bytes of SHA-1(password).
std::string KeyStream(std::string_view password, size_t n = 65536);

// XORs every page of the bytes with the key stream (the page size is read from the header after
// deciphering it, or given).
std::string DecipherPages(std::string_view file_bytes, std::string_view password, uint32_t page_size = 0);

// Creates a plain SQLite file (default file layer, no codec) by running the statements.
void MakePlainDatabase(const std::filesystem::path& file, const std::string& sql);
// Runs one query on a plain SQLite file and returns the first column of every row joined with "|".
std::string QueryPlain(const std::filesystem::path& file, const std::string& sql);

}  // namespace storetest
