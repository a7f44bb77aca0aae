// Passwords of database URLs kept out of what is shown.
#include <gtest/gtest.h>

#include "data/DatabaseUrl.h"

namespace {

TEST(DatabaseUrlPasswords, AreMaskedInTheUserPartAndTheQuery) {
  EXPECT_EQ(MaskPasswords("postgresql://kdr:s3nha@db.escritorio:5432/kdr"),
            "postgresql://kdr:***@db.escritorio:5432/kdr");
  EXPECT_EQ(MaskPasswords("postgresql://kdr@host/kdr?sslmode=require&password=x%40y&port=1"),
            "postgresql://kdr@host/kdr?sslmode=require&password=***&port=1");
  EXPECT_EQ(MaskPasswords("firebird://SYSDBA:masterkey@host:3050//dados/kdr.fdb"),
            "firebird://SYSDBA:***@host:3050//dados/kdr.fdb");
  // An '@' the user did not percent-encode is taken as part of the password.
  EXPECT_EQ(MaskPasswords("postgresql://kdr:a@b@host/kdr"), "postgresql://kdr:***@host/kdr");
}

TEST(DatabaseUrlPasswords, UrlsWithoutPasswordsStayAsTheyAre) {
  for (const char* url : {"sqlite:/tmp/kdr.sqlite", "postgresql://kdr@host/kdr",
                          "postgresql:///kdr", "firebird:///dados/kdr.fdb", ""}) {
    EXPECT_EQ(MaskPasswords(url), url);
  }
}

TEST(DatabaseUrlPasswords, AreScrubbedFromMessagesAsWrittenAndDecoded) {
  const std::string url = "postgresql://kdr:p%25zz%40w@host/kdr";
  EXPECT_EQ(ScrubPasswords("invalid percent-encoded token: \"p%25zz%40w\"", url),
            "invalid percent-encoded token: \"***\"");
  EXPECT_EQ(ScrubPasswords("senha p%zz@w recusada", url), "senha *** recusada");
}

}  // namespace
