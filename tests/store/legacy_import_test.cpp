// The login an older installation left in "config.dat".
#include "store/legacy_import.h"

#include <gtest/gtest.h>
#include <nettle/aes.h>

#include "deployment/settings.h"
#include "store/config_store.h"
#include "store_files.h"
#include "support/isolation.h"
#include "text/codec.h"

namespace {

namespace fs = std::filesystem;

// Writes two upper-case digits per byte, high nibble first, so the byte 0x3A becomes "3A".
std::string UpperHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The file as the older installation wrote it: 16 characters, then hex of AES-128-ECB of the hex
// of the INI text, zero-padded to whole blocks.
std::string LegacyFile(const std::string& ini_utf8, std::string_view key) {
  // The INI text is converted to GB18030 and then written as hex. That hex text, not the raw
  // bytes, is what gets enciphered.
  std::string plain = UpperHex(*text::Utf8ToGb18030(ini_utf8));
  // Pads with zero bytes up to a multiple of 16, so 40 hex characters become 48.
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  aes128_ctx ctx;
  // Reads exactly 16 bytes of key.
  aes128_set_encrypt_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
  std::string cipher(plain.size(), '\0');
  // Nettle enciphers each 16-byte block on its own, which is ECB.
  aes128_encrypt(&ctx, plain.size(), reinterpret_cast<uint8_t*>(cipher.data()),
                 reinterpret_cast<const uint8_t*>(plain.data()));
  // The decoder must pass over these 16 characters. A file holding only them decodes to nothing.
  return "0123456789abcdef" + UpperHex(cipher);
}

TEST(LegacyDecodeTest, Cases) {
  const std::string key = deployment::Current().legacy_key;
  std::string sixty_chinese;
  for (int i = 0; i < 60; ++i) sixty_chinese += "货";
  std::string forty_nine_chinese;
  for (int i = 0; i < 49; ++i) forty_nine_chinese += "货";
  struct Case {
    const char* what;
    std::string content;
    std::string name;
    std::string password;
  };
  // Values stop at 99 bytes. 150 'n' become 99. 60 characters of two GB18030 bytes each (120
  // bytes) become 49, because a 50th would need bytes 99 and 100. Every unreadable input gives an
  // empty login rather than an error.
  const Case cases[] = {
      {"plain values", LegacyFile("[UserLogin]\r\nname=张三\r\npassword=pa'ss;--\r\n", key), "张三",
       "pa'ss;--"},
      {"names without case, quotes removed",
       LegacyFile("[userlogin]\nNAME=\"li si\"\nPassword = 123 \n", key), "li si", "123"},
      {"other section ignored", LegacyFile("[Other]\nname=no\n[UserLogin]\npassword=p\n", key), "", "p"},
      {"99 bytes at most",
       LegacyFile("[UserLogin]\nname=" + std::string(150, 'n') + "\npassword=" + sixty_chinese, key),
       std::string(99, 'n'), forty_nine_chinese},
      {"empty", "", "", ""},
      {"16 characters", "0123456789abcdef", "", ""},
      {"stops at a zero byte", std::string("0123456789abcdef\0", 17) + "AB", "", ""},
      {"not hexadecimal", "0123456789abcdefzz11", "", ""},
      {"lower-case hexadecimal", "0123456789abcdef" + std::string(64, 'a'), "", ""},
      {"wrong key", LegacyFile("[UserLogin]\nname=a\n", "0000000000000000"), "", ""},
  };
  for (const Case& c : cases) {
    store::LegacyLogin login = store::DecodeLegacyLogin(c.content, key);
    EXPECT_EQ(login.name, c.name) << c.what;
    EXPECT_EQ(login.password, c.password) << c.what;
  }
}

class LegacyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = testsupport::MakeTempDir("data");
    program_ = testsupport::MakeTempDir("program");
    ASSERT_EQ(store::OpenConfigStore(db_, data_, nullptr).status, store::OpenStatus::Ready);
  }
  void TearDown() override { db_.close(); }

  std::string AccountRow() {
    // Joins the columns into one comma-separated string in a fixed order, so one comparison checks
    // every field.
    CppSQLite3Query q = db_.execQuery(
        "select isautologin||','||resendinv||','||resendnum||','||isonlyemergency||','||isshowtel||','||"
        "isplaysound||','||username||','||password as r from Account_tbl");
    std::string row = q.eof() ? "<none>" : q.getStringField("r");
    q.nextRow();
    // " and more" makes any second row fail the comparison, so each expected string also proves
    // there is exactly one row.
    if (!q.eof()) row += " and more";
    q.finalize();
    return row;
  }

  CppSQLite3DB db_;
  fs::path data_, program_;
};

TEST_F(LegacyImportTest, ImportsTheLoginAndRemovesTheFile) {
  storetest::WriteFile(
      program_ / "config.dat",
      LegacyFile("[UserLogin]\r\nname=王五'; drop table Account_tbl; --\r\npassword=secret\r\n",
                 deployment::Current().legacy_key));
  store::ImportLegacyLogin(db_, program_);
  // The quote and the SQL text in the name arrive as data: they are stored verbatim and
  // Account_tbl survives. The file is gone after the import.
  EXPECT_EQ(AccountRow(), "0,0,0,2047,1,1,王五'; drop table Account_tbl; --,secret");
  EXPECT_FALSE(fs::exists(program_ / "config.dat"));
}

TEST_F(LegacyImportTest, RowIsInsertedWithoutAUsableFile) {
  // The empty string writes no file, which covers a missing file. The other two are a prefix with
  // no data and text shorter than the prefix. Each pass clears the table first, so it sees only
  // the row that its own import adds.
  for (const char* content : {"", "0123456789abcdef", "0123456789abc"}) {
    SCOPED_TRACE(content);
    db_.execDML("delete from Account_tbl");
    if (*content) storetest::WriteFile(program_ / "config.dat", content);
    store::ImportLegacyLogin(db_, program_);
    EXPECT_EQ(AccountRow(), "0,0,0,2047,1,1,,");
    EXPECT_FALSE(fs::exists(program_ / "config.dat"));
  }
}

}  // namespace
