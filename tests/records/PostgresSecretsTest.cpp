// The password of a PostgreSQL connection appears in no trace, error text or message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/ADORecordset.h"
#include "ostrel/ConnectionUri.h"
#include "ostrel/StatementTrace.h"
#include "records/QVCountry.h"
#include "support/TempDatabase.h"

namespace {

using vdv_test::Backend;
using vdv_test::TempDatabase;

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PostgresSecretsTest, ThePasswordAppearsInNoTraceErrorTextOrMessage) {
  if (TempDatabase::PostgresServerUri().empty()) GTEST_SKIP() << "VDV_TEST_PG_URI is not set: no PostgreSQL server";
  TempDatabase db(Backend::PostgreSQL);
  ASSERT_TRUE(db.IsReady());
  const std::vector<std::string> secrets = Ostrel::SecretsOfUri(db.Uri());
  ASSERT_FALSE(secrets.empty()) << "the test server's URI carries a password";
  const std::string password = secrets.front();
  ASSERT_GE(password.size(), 8u);

  std::vector<std::string> texts;
  Ostrel::SetStatementObserver([&](std::string_view sql) { texts.emplace_back(sql); });
  Ostrel::SetStatementTraceEnabled(true);
  testing::internal::CaptureStderr();

  Ostrel::CADODatabase* store = Settings()->GetUserDatabase();
  texts.push_back(store->GetConnectionText().str());
  texts.push_back(Settings()->GetConnectionDisplayText().str());
  EXPECT_FALSE(store->RunStatement("select * from NoSuchTable"));
  texts.push_back(store->LastErrorText().str());
  EXPECT_NE(store->LastErrorText().Find("does not exist"), -1) << store->LastErrorText().GetString();
  {
    Ostrel::CADORecordset rs(store);
    // The server refuses the column with the query's first exchange.
    EXPECT_TRUE(!rs.Open("select Nothing from " + CString(db.CountryTable())) || rs.IsEOF());
    EXPECT_NE(rs.LastErrorText().Find("does not exist"), -1) << rs.LastErrorText().GetString();
    texts.push_back(rs.LastErrorText().str());
  }

  const std::string wrongPassword = Replaced(db.Uri(), password, "Wr0ngPa55word");
  EXPECT_EQ(Settings()->SetConnectionUri(CString(wrongPassword)), 1);
  CQVCountry country;
  country.Name = "中国";
  EXPECT_EQ(country.AddIfNotExist(nullptr, 1), Quelmor::DBS_ERROR);
  texts.push_back(Settings()->GetLastErrorText().str());
  texts.push_back(Settings()->GetUserDatabase()->LastErrorText().str());
  texts.push_back(Settings()->GetConnectionDisplayText().str());
  EXPECT_NE(Settings()->GetLastErrorText().Find("password authentication failed"), -1)
      << Settings()->GetLastErrorText().GetString();

  // The right password on a port where nothing listens.
  std::string closedPort = db.Uri();
  const std::size_t at = closedPort.find('@');
  const std::size_t slash = closedPort.find('/', at);
  closedPort.replace(at + 1, slash - at - 1, "127.0.0.1:1");
  Settings()->SetConnectionUri(CString(closedPort));
  EXPECT_FALSE(Settings()->GetUserDatabase()->IsOpen());
  texts.push_back(Settings()->GetLastErrorText().str());

  texts.push_back(testing::internal::GetCapturedStderr());
  Ostrel::SetStatementTraceEnabled(false);
  Ostrel::SetStatementObserver({});

  for (const std::string& text : texts) {
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    EXPECT_EQ(text.find("Wr0ngPa55word"), std::string::npos) << text;
  }
}

}  // namespace
