// Connection URIs and table names from outside (--db, $VODIDUVOR_DB, the table settings): fuzzed
// in bounded runs. Nothing may crash; a password never shows; a refused setting changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HardeningSupport.h"
#include "Mutator.h"
#include "ostrel/ConnectionUri.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "support/TempDatabase.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

namespace fs = std::filesystem;
using hardening::Budget;
using hardening::RunMutations;
using Table = CQVDBGlobalSetting::Table;

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// A PostgreSQL URI to a port where no server listens, with a password of awkward characters in
// one of the places a URI may carry one; the rest of the URI mutated.
struct SecretUri {
  std::string uri;
  std::string password;
};

SecretUri RandomSecretUri(hardening::Mutator& random) {
  static const std::string alphabet = "abcXYZ019!$&'()*+,;=:@/?#[]% \"\\中";
  std::string password = "Pw";
  for (std::size_t k = 0, n = 8 + random.Below(12); k < n; ++k) password += alphabet[random.Below(alphabet.size())];
  static const std::vector<std::string> users = {"vdv", "u", "some.user", "a%40b", ""};
  static const std::vector<std::string> tails = {"", "?sslmode=disable", "?connect_timeout=1&application_name=x",
                                                 "?options=-csearch_path%3Dx", "?password=other"};
  const std::string scheme = random.OneIn(2) ? "postgresql://" : "postgres://";
  const std::string host = "127.0.0.1:1";
  std::string tail = random.Pick(tails);
  if (random.OneIn(2)) tail = random.Mutate(tail, {}, {"&", "=", "?", "%", "%2", "#", " "});
  std::string uri;
  if (random.OneIn(3)) {
    uri = scheme + random.Pick(users) + "@" + host + "/db?connect_timeout=1&password=" + PercentEncoded(password) + "&x=1" + tail;
  } else {
    uri = scheme + random.Pick(users) + ":" + PercentEncoded(password) + "@" + host + "/db" + tail;
  }
  return {uri, password};
}

// Whether text shows the password, as written or percent-encoded.
bool Shows(const std::string& text, const std::string& password) {
  return text.find(password) != std::string::npos || text.find(PercentEncoded(password)) != std::string::npos;
}

TEST(FuzzConnectionUri, ParsingNeverCrashesAndTheRedactedFormHidesThePassword) {
  hardening::Mutator random(0x0C0EEC7);
  for (int n = 0; n < 3000; ++n) {
    const SecretUri secret = RandomSecretUri(random);
    SCOPED_TRACE(secret.uri);
    const Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(secret.uri);
    ASSERT_EQ(parsed.scheme, Ostrel::ConnectionUri::Scheme::PostgreSQL);
    const std::vector<std::string> secrets = Ostrel::SecretsOfUri(secret.uri);
    ASSERT_FALSE(Shows(Ostrel::RedactUri(secret.uri), secret.password)) << Ostrel::RedactUri(secret.uri);
    ASSERT_FALSE(Shows(Ostrel::ScrubSecrets("failed: " + secret.uri + " / " + secret.password, secrets), secret.password))
        << Ostrel::ScrubSecrets("failed: " + secret.uri + " / " + secret.password, secrets) << " password " << secret.password;
  }
  // Any text at all: parsing and redaction run through.
  const std::vector<std::string> seeds = {"sqlite:/tmp/w.db?mode=ro", "sqlite::memory:", "postgresql://u:p@h:5432/d?x=1",
                                          "postgres://h/d?password=p&x=y", "weather.db", "mysql://x"};
  RunMutations(0x0C0EEC8, seeds, {"://", "?", "&", "=", "@", ":", "%", "%4", "password=", "mode=ro", "sqlite:", "postgresql://"},
               Budget(20000, 3.0), [](const std::string& uri) {
                 const Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(uri);
                 EXPECT_TRUE(parsed.scheme != Ostrel::ConnectionUri::Scheme::Invalid || !parsed.error.empty());
                 for (const std::string& secret : Ostrel::SecretsOfUri(uri)) EXPECT_FALSE(secret.empty());
                 Ostrel::ScrubSecrets(Ostrel::RedactUri(uri), Ostrel::SecretsOfUri(uri));
                 return !::testing::Test::HasFailure();
               });
}

// A connection that fails through libpq: neither the settings' texts nor the connection's show the
// password.
TEST(FuzzConnectionUri, AFailedConnectionNamesNoPassword) {
  hardening::Mutator random(0x0C0EEC9);
  for (int n = 0; n < 60; ++n) {
    const SecretUri secret = RandomSecretUri(random);
    SCOPED_TRACE(secret.uri);
    if (!Settings()->SetConnectionUri(CString(secret.uri))) {
      EXPECT_FALSE(Shows(Settings()->GetLastErrorText().str(), secret.password)) << Settings()->GetLastErrorText().GetString();
      continue;
    }
    Ostrel::CADODatabase* store = Settings()->GetUserDatabase();
    EXPECT_FALSE(store->IsOpen());
    CQVCountry country;
    country.Name = "中国";
    EXPECT_EQ(country.IsExist(nullptr), Quelmor::DBS_ERROR);
    EXPECT_NE(Settings()->GetLastErrorText().Find("cannot connect to the PostgreSQL database"), -1) << Settings()->GetLastErrorText().GetString();
    for (const CString& text : {Settings()->GetLastErrorText(), store->LastErrorText(), Settings()->GetConnectionDisplayText(),
                                store->GetConnectionText()}) {
      EXPECT_FALSE(Shows(text.str(), secret.password)) << text.GetString();
    }
    if (::testing::Test::HasFailure()) break;
  }
  Settings()->SetConnectionUri("sqlite::memory:");
}

// SQLite files named at random inside a scratch folder: each opens or is refused with a reason.
TEST(FuzzConnectionUri, SQLiteFileNamesOpenOrAreRefusedClearly) {
  vdv_test::TempDatabase scratch;  // its folder; the settings are pointed elsewhere below
  const std::string folder = scratch.Folder() + "/fuzz";
  fs::create_directory(folder);
  fs::create_directory(folder + "/a folder.db");
  const std::vector<std::string> seeds = {"w.db", "w.db?mode=ro", "a folder.db", "中文.db", "x?mode=rw", ".db"};
  RunMutations(0x5A11E, seeds, {"?mode=ro", "?mode=rw", "?", "#", "%", " ", "..", "\xE4\xB8\xAD", ":memory:"},
               Budget(150, 3.0), [&](std::string name) {
                 std::erase(name, '/');  // never outside the scratch folder
                 std::erase(name, '\0');
                 const std::string uri = "sqlite:" + folder + "/" + name;
                 if (!Settings()->SetConnectionUri(CString(uri))) {
                   EXPECT_FALSE(Settings()->GetLastErrorText().IsEmpty());
                   return !::testing::Test::HasFailure();
                 }
                 Ostrel::CADODatabase* store = Settings()->GetUserDatabase();
                 if (!store->IsOpen()) {
                   EXPECT_FALSE(Settings()->GetLastErrorText().IsEmpty()) << uri;
                 } else {
                   CQVCountry country;
                   country.Name = "中国";
                   const bool stored = country.AddIfNotExist(nullptr, 1) != Quelmor::DBS_ERROR;
                   EXPECT_TRUE(stored || !store->LastErrorText().IsEmpty()) << uri << ": a failed write says why";
                 }
                 Settings()->SetConnectionUri("sqlite::memory:");
                 return !::testing::Test::HasFailure();
               });
  for (const auto& entry : fs::recursive_directory_iterator(scratch.Folder()))
    EXPECT_EQ(entry.path().string().rfind(scratch.Folder(), 0), 0u);
}

// Table names from outside: a name is taken, or refused with a reason and the old one kept.
TEST(FuzzTableNames, ANameIsTakenOrRefusedAndARefusalKeepsTheOldName) {
  vdv_test::TempDatabase db;
  ASSERT_TRUE(db.IsReady());
  const std::vector<std::string> seeds = {"Town", "City", "Weather_2", "_", "order", "sqlite_x", "Country",
                                          "a" + std::string(62, 'b'), "中国", "x y", "x;drop table City"};
  const std::vector<Table> tables = {Table::Country, Table::Province, Table::City, Table::Weather, Table::WeatherNew};
  hardening::Mutator pick(0x7AB1E);
  RunMutations(0x7AB1F, seeds, {"_", "0", "select", "table", "\"", "'", ";", " ", "-", "sqlite_"}, Budget(300, 3.0),
               [&](const std::string& name) {
                 const Table table = pick.Pick(tables);
                 const CString before = Settings()->GetTableName(table);
                 const int taken = Settings()->SetTableName(table, CString(name));
                 if (taken) {
                   EXPECT_TRUE(CQVDBGlobalSetting::IsPlainIdentifier(CString(name)));
                   EXPECT_EQ(Settings()->GetTableName(table), CString(name));
                   EXPECT_TRUE(Settings()->GetUserDatabase()->TableExists(CString(name)));
                 } else {
                   EXPECT_FALSE(Settings()->GetLastErrorText().IsEmpty());
                   EXPECT_EQ(Settings()->GetTableName(table), before) << "refused, yet the name changed";
                 }
                 return !::testing::Test::HasFailure();
               });
  Settings()->ResetTableNames();
}

// Found by the fuzzing: a plain identifier that the database cannot take as a table name (a key
// word, a reserved prefix) was refused, yet became the name, and every later statement failed.
TEST(TableNameRejections, ANameTheDatabaseRefusesLeavesTheOldNameInPlace) {
  vdv_test::TempDatabase db;
  ASSERT_TRUE(db.IsReady());
  const long long city = db.AddCity(db.AddProvince(db.AddCountry("中国"), "北京"), "北京");
  for (const char* name : {"order", "select", "sqlite_cities"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Settings()->SetCityTableName(name), 0);
    EXPECT_NE(Settings()->GetLastErrorText().Find("cannot create the table"), -1) << Settings()->GetLastErrorText().GetString();
    EXPECT_EQ(Settings()->GetCityTableName(), "City");
    CQVCity read;
    EXPECT_NE(read.ReadData(static_cast<long>(city), nullptr), 0) << "the catalogue still reads";
    EXPECT_EQ(read.Name, "北京");
  }
  Settings()->ResetTableNames();
}

}  // namespace

#include "records/QVProvince.h"
#include "support/BackendTest.h"

namespace {

// Found by the fuzzing on PostgreSQL, which keeps 63 bytes of a name: the index of a table with
// the longest name allowed was cut to the table's own name, so that table could not be made.
class LongTableNameTest : public vdv_test::BackendTest {};

TEST_P(LongTableNameTest, TheLongestPlainNameGetsItsTableAndIndexOnEveryEngine) {
  const long long country = Db().AddCountry("中国");
  for (const std::string& name : {"P" + std::string(62, 'x'), "C" + std::string(54, 'y'), "P" + std::string(62, 'z')}) {
    SCOPED_TRACE(name.substr(0, 4) + "… (" + std::to_string(name.size()) + ")");
    ASSERT_EQ(Settings()->SetProvinceTableName(CString(name)), 1) << Settings()->GetLastErrorText().GetString();
    EXPECT_TRUE(Settings()->GetUserDatabase()->TableExists(CString(name)));
    CQVProvince province;
    province.CId = static_cast<int>(country);
    province.Name = "广东";
    ASSERT_EQ(province.AddIfNotExist(nullptr, 1), Quelmor::DBS_ADDED) << Settings()->GetUserDatabase()->LastErrorText().GetString();
    CQVProvince read;
    ASSERT_NE(read.ReadData(province.ID, nullptr), 0);
    EXPECT_EQ(read.Name, "广东");
  }
  Settings()->ResetTableNames();
}

VDV_INSTANTIATE_BACKENDS(LongTableNameTest);

}  // namespace
