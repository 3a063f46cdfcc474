// Statements that share an exchange with the server: rows inserted in a transaction without
// waiting for each, and queries run together. What they store, what a failure among them says and
// undoes, and the round trips they take on PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/StatementTrace.h"
#include "support/BackendTest.h"

namespace {

Ostrel::CADODatabase& Store() { return *CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(); }

class SharedExchangesTest : public vdv_test::BackendTest {
 protected:
  // Adds a country through a recordset, as the records do; its new id, or 0 with the failure.
  long AddCountry(Ostrel::CADORecordset& rs, const CString& name, std::string& error) {
    if (!rs.IsOpen() && !rs.Open(CString("select * from " + Db().CountryTable()))) {
      error = rs.LastErrorText().str();
      return 0;
    }
    long id = 0;
    if (!rs.AddRow() || !rs.WriteField("Name", name) || !rs.CommitRow() || !rs.ReadField("ID", id)) {
      error = rs.LastErrorText().str();
      return 0;
    }
    return id;
  }
  long long Trips() const { return Store().GetRoundTripCount(); }
  // A name only the database refuses, when the row is stored.
  void RefuseName(const std::string& name) {
    if (IsSQLite())
      Db().Exec("create trigger refuse_name before insert on " + Db().CountryTable() + " when new.Name='" + name +
                "' begin select raise(abort, 'the name is refused'); end");
    else
      Db().Exec("alter table " + Db().CountryTable() + " add constraint refuse_name check (Name <> '" + name + "')");
  }
};

TEST_P(SharedExchangesTest, RowsInsertedInATransactionKeepTheirIdsAndAreStoredByTheCommit) {
  const long long before = Db().AddCountry("已有");
  constexpr int kRows = 300;
  ASSERT_TRUE(Store().BeginTrans());
  const long long tripsAtBegin = Trips();
  Ostrel::CADORecordset rs(&Store());
  std::vector<long> ids;
  for (int i = 0; i < kRows; ++i) {
    std::string error;
    ids.push_back(AddCountry(rs, CString("国" + std::to_string(i)), error));
    ASSERT_GT(ids.back(), 0) << error;
  }
  // The store sees its own rows before the commit: they are sent ahead of the next query.
  Ostrel::CADORecordset count(&Store());
  ASSERT_TRUE(count.Open(CString("select count(*) from " + Db().CountryTable())));
  long seen = 0;
  ASSERT_TRUE(count.ReadFieldAt(0, seen));
  EXPECT_EQ(seen, kRows + 1);
  count.CloseRecordset();
  ASSERT_TRUE(Store().CommitTrans()) << Store().LastErrorText().GetString();
  if (!IsSQLite()) {
    // Only the first rows of the table, the id reservations, the count and the commit waited.
    EXPECT_LT(Trips() - tripsAtBegin, 16) << "round trips for " << kRows << " rows";
  }

  EXPECT_EQ(Db().Count(Db().CountryTable()), kRows + 1);
  EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).size(), ids.size());
  for (int i : {0, 1, 2, 3, 150, kRows - 1}) {
    EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable() + " where Id=" + std::to_string(ids[i])),
              "国" + std::to_string(i));
  }
  EXPECT_GT(ids.front(), before);
  // In the order they were added: a row added later has a larger id.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  // A row added afterwards, by another connection, gets an id of its own.
  const long long after = Db().AddCountry("以后");
  EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).count(static_cast<long>(after)), 0u);
}

TEST_P(SharedExchangesTest, ARowTheServerRefusesFailsTheTransactionNamingItsStatement) {
  Db().AddCountry("已有");
  RefuseName("拒绝");
  ASSERT_TRUE(Store().BeginTrans());
  Ostrel::CADORecordset rs(&Store());
  std::string error;
  for (int i = 0; i < 20; ++i) ASSERT_GT(AddCountry(rs, CString("国" + std::to_string(i)), error), 0) << error;
  // SQLite refuses the row at once, PostgreSQL with the next exchange, here the commit.
  const bool refusedAtOnce = AddCountry(rs, "拒绝", error) == 0;
  bool committed = false;
  if (!refusedAtOnce) {
    committed = Store().CommitTrans() != 0;
    error = Store().LastErrorText().str();
  }
  EXPECT_FALSE(committed);
  EXPECT_NE(error.find("insert into " + Db().CountryTable()), std::string::npos) << error;
  EXPECT_TRUE(Store().IsInTransaction());
  ASSERT_TRUE(Store().RollbackTrans());
  // Nothing of the transaction is stored; what was there before stays, and the connection works.
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_TRUE(Store().IsOpen());
  Ostrel::CADORecordset again(&Store());
  EXPECT_GT(AddCountry(again, "之后", error), 0) << error;
  EXPECT_EQ(Db().Count(Db().CountryTable()), 2);
}

TEST_P(SharedExchangesTest, RowsNotSentWhenTheTransactionIsRolledBackAreNotStored) {
  ASSERT_TRUE(Store().BeginTrans());
  Ostrel::CADORecordset rs(&Store());
  std::string error;
  for (int i = 0; i < 40; ++i) ASSERT_GT(AddCountry(rs, CString("国" + std::to_string(i)), error), 0) << error;
  ASSERT_TRUE(Store().RollbackTrans());
  EXPECT_EQ(Db().Count(Db().CountryTable()), 0);
  // The next transaction starts clean.
  ASSERT_TRUE(Store().BeginTrans());
  for (int i = 0; i < 40; ++i) ASSERT_GT(AddCountry(rs, CString("新" + std::to_string(i)), error), 0) << error;
  ASSERT_TRUE(Store().CommitTrans()) << Store().LastErrorText().GetString();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 40);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name like '国%'"), 0);
}

TEST_P(SharedExchangesTest, QueriesRunTogetherEachKeepTheirRows) {
  const long long china = Db().AddCountry("中国");
  const long long guangdong = Db().AddProvince(china, "广东");
  Db().AddCity(guangdong, "广州");
  Db().AddCity(guangdong, "深圳");
  Ostrel::CADORecordset countries(&Store()), provinces(&Store()), cities(&Store());
  ASSERT_TRUE(countries.Open(CString("select Name from " + Db().CountryTable())));
  ASSERT_TRUE(provinces.Open(CString("select Name from " + Db().ProvinceTable() + " where CId=?"), {china}));
  ASSERT_TRUE(cities.Open(CString("select Name from " + Db().CityTable() + " where PId=? order by Id"), {guangdong}));
  std::vector<std::string> statements;
  Ostrel::SetStatementObserver([&](std::string_view sql) { statements.emplace_back(sql); });
  const long long before = Trips();
  EXPECT_TRUE(Ostrel::CADORecordset::RunTogether({&countries, &provinces, &cities}));
  CString name;
  ASSERT_TRUE(cities.ReadFieldAt(0, name));
  EXPECT_EQ(name, "广州");
  ASSERT_TRUE(cities.MoveToNext());
  ASSERT_TRUE(cities.ReadFieldAt(0, name));
  EXPECT_EQ(name, "深圳");
  ASSERT_TRUE(provinces.ReadFieldAt(0, name));
  EXPECT_EQ(name, "广东");
  ASSERT_TRUE(countries.ReadFieldAt(0, name));
  EXPECT_EQ(name, "中国");
  Ostrel::SetStatementObserver({});
  EXPECT_EQ(Trips() - before, IsSQLite() ? 0 : 1);
  // The statements were traced when they were opened, not again when they ran.
  EXPECT_TRUE(statements.empty());
}

TEST_P(SharedExchangesTest, AFailingQueryAmongOthersIsReportedAndTheOthersStillRead) {
  const long long china = Db().AddCountry("中国");
  Db().AddProvince(china, "广东");
  Ostrel::CADORecordset countries(&Store()), missing(&Store()), provinces(&Store());
  ASSERT_TRUE(countries.Open(CString("select Name from " + Db().CountryTable())));
  // The server finds the table missing when the query runs (SQLite when it is opened).
  if (!missing.Open("select * from NoSuchTable")) {
    EXPECT_TRUE(IsSQLite());
  }
  ASSERT_TRUE(provinces.Open(CString("select Name from " + Db().ProvinceTable())));
  const BOOL together = Ostrel::CADORecordset::RunTogether({&countries, &missing, &provinces});
  if (!IsSQLite()) {
    EXPECT_FALSE(together);
    EXPECT_NE(Store().LastErrorText().Find("NoSuchTable"), -1) << Store().LastErrorText().GetString();
  }
  CString name;
  ASSERT_TRUE(countries.ReadFieldAt(0, name)) << countries.LastErrorText().GetString();
  EXPECT_EQ(name, "中国");
  // Run after the failure on its own.
  ASSERT_TRUE(provinces.ReadFieldAt(0, name)) << provinces.LastErrorText().GetString();
  EXPECT_EQ(name, "广东");
  EXPECT_TRUE(missing.IsEOF());
}

TEST_P(SharedExchangesTest, StatementsInATransactionTellTheirChangedRowsWhenAsked) {
  for (const char* name : {"甲", "乙", "丙"}) Db().AddCountry(name);
  RefuseName("拒绝");
  const CString table(Db().CountryTable());
  ASSERT_TRUE(Store().BeginTrans());
  ASSERT_TRUE(Store().RunStatement("update " + table + " set Name=Name||'!' where Name<>?", {"甲"}));
  EXPECT_EQ(Store().GetAffectedRows(), 2);
  ASSERT_TRUE(Store().RunStatement("delete from " + table + " where Name=?", {"不存在"}));
  EXPECT_EQ(Store().GetAffectedRows(), 0);
  // Refused by the database: at once (SQLite), or when its changed rows are asked for.
  const bool refusedAtOnce = !Store().RunStatement("insert into " + table + " (Name) values (?)", {"拒绝"});
  if (!refusedAtOnce) {
    EXPECT_EQ(Store().GetAffectedRows(), -1);
  }
  EXPECT_NE(Store().LastErrorText().Find("insert into"), -1) << Store().LastErrorText().GetString();
  ASSERT_TRUE(Store().RollbackTrans());
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name like '%!'"), 0);
  EXPECT_EQ(Db().Count(Db().CountryTable()), 3);
}

TEST_P(SharedExchangesTest, AfterASavepointAStatementFailsInItsOwnStepAndIsUndoneAlone) {
  RefuseName("拒绝");
  const CString insert("insert into " + Db().CountryTable() + " (Name) values (?)");
  ASSERT_TRUE(Store().BeginTrans());
  ASSERT_TRUE(Store().RunStatement("savepoint step"));
  for (const char* name : {"甲", "乙", "丙"}) ASSERT_TRUE(Store().RunStatement(insert, {name}));
  ASSERT_TRUE(Store().RunStatement("savepoint step"));
  // Refused at once on both engines, so that the caller can undo this step alone.
  EXPECT_FALSE(Store().RunStatement(insert, {"拒绝"}));
  ASSERT_TRUE(Store().RunStatement("rollback to savepoint step")) << Store().LastErrorText().GetString();
  ASSERT_TRUE(Store().CommitTrans()) << Store().LastErrorText().GetString();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 3);
}

// Rows of two tables given in turn, as an import gives a city and its weather row, with a second
// statement text for one table now and then: each table's rows are stored in the order given (ids
// ascend with it), every statement is traced once as given, and changed rows are told per row.
TEST_P(SharedExchangesTest, RowsOfTablesGivenInTurnAreStoredInTheirOrder) {
  const long long china = Db().AddCountry("中国");
  const CString province("insert into " + Db().ProvinceTable() + " (CId, Name) values (?, ?)");
  const CString provinceOtherWay("insert into " + Db().ProvinceTable() + " (Name, CId) values (?, ?)");
  const CString country("insert into " + Db().CountryTable() + " (Name) values (?)");
  std::vector<std::string> given, traced;
  std::vector<std::string> provinces{}, countries{"中国"};
  ASSERT_TRUE(Store().BeginTrans());
  const long long tripsAtBegin = Trips();
  Ostrel::SetStatementObserver([&](std::string_view sql) { traced.emplace_back(sql); });
  constexpr int kRows = 1100;  // more than one exchange's worth (2,048 statements)
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "省" + std::to_string(i);
    if (i % 97 == 5) {
      ASSERT_TRUE(Store().RunStatement(provinceOtherWay, {name, china}));
      given.push_back(provinceOtherWay.str());
    } else {
      ASSERT_TRUE(Store().RunStatement(province, {china, name}));
      given.push_back(province.str());
    }
    provinces.push_back(name);
    const std::string other = "国" + std::to_string(i);
    ASSERT_TRUE(Store().RunStatement(country, {other}));
    given.push_back(country.str());
    countries.push_back(other);
  }
  // Asked for, the last statement tells its own changed rows.
  EXPECT_EQ(Store().GetAffectedRows(), 1);
  Ostrel::SetStatementObserver({});
  EXPECT_EQ(traced, given);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Store().RunStatement(country, {"后" + std::to_string(i)}));
  // Sent with a query, rows that went together each stored one row.
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);  // another connection sees none of them yet
  Ostrel::CADORecordset count(&Store());
  ASSERT_TRUE(count.Open(CString("select count(*) from " + Db().CountryTable())));
  long seen = 0;
  ASSERT_TRUE(count.ReadFieldAt(0, seen));
  EXPECT_EQ(seen, static_cast<long>(countries.size()) + 20);
  EXPECT_EQ(Store().GetAffectedRows(), 1);
  count.CloseRecordset();
  for (int i = 0; i < 20; ++i) countries.push_back("后" + std::to_string(i));
  ASSERT_TRUE(Store().CommitTrans()) << Store().LastErrorText().GetString();
  if (!IsSQLite()) {
    EXPECT_LT(Trips() - tripsAtBegin, 8) << "round trips for " << given.size() << " statements";
  }

  auto namesById = [&](const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : Db().Rows("select Name from " + table + " order by Id")) names.push_back(row.at(0).value_or(""));
    return names;
  };
  EXPECT_EQ(namesById(Db().ProvinceTable()), provinces);
  EXPECT_EQ(namesById(Db().CountryTable()), countries);
  EXPECT_EQ(Db().Count(Db().ProvinceTable(), "CId=" + std::to_string(china)), kRows);
}

// A row refused among many sent ahead together: the message names the statement and the values
// of the row, found from what the server says (the line of a COPY, a quoted value, a key, the
// failing row); the transaction stores nothing.
TEST_P(SharedExchangesTest, ARefusedRowAmongManyIsNamedByItsValues) {
  struct Case {
    const char* what;
    bool serverOnly;     // SQLite stores such a value
    std::string setup;   // run on another connection before the transaction; {table} is the table
    std::string refused;   // the name given in row 150
    std::string expected;  // in the message
  };
  const std::string longName = "拒'绝\n" + [] {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "长";
    return text;
  }();
  std::string shownLong = "values: '拒''绝\\n";
  for (int i = 0; i < 36; ++i) shownLong += "长";
  shownLong += "…'";
  const std::vector<Case> cases = {
      {"a check the row breaks", true, "alter table {table} add constraint refuse_name check (Name not like '拒%')",
       longName, shownLong},
      {"a name a unique index holds already", false, "create unique index {table}_unique_name on {table} (Name)",
       "已有", "values: '已有'"},
      // Many rows go by COPY, whose message gives the row's line.
      {"a trigger that does not say which row", true, "", "拒绝", "values: '拒绝'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.serverOnly && IsSQLite()) continue;
    TearDown();
    SetUp();
    const std::string table = Db().CountryTable();
    Db().AddCountry("已有");
    if (test.setup.empty()) {
      ASSERT_TRUE(Db().RefuseWrites(table, "insert", "new.Name = '拒绝'"));
    } else {
      std::string setup = test.setup;
      for (std::size_t at; (at = setup.find("{table}")) != std::string::npos;) setup.replace(at, 7, table);
      ASSERT_TRUE(Db().Exec(setup));
    }
    const CString insert("insert into " + table + " (Name) values (?)");
    ASSERT_TRUE(Store().BeginTrans());
    std::string error;
    bool refusedAtOnce = false;
    for (int i = 0; i < 300 && !refusedAtOnce; ++i) {
      refusedAtOnce = !Store().RunStatement(insert, {i == 150 ? test.refused : "国" + std::to_string(i)});
    }
    if (refusedAtOnce) {
      EXPECT_TRUE(IsSQLite());
    } else {
      EXPECT_FALSE(Store().CommitTrans());
    }
    error = Store().LastErrorText().str();
    EXPECT_NE(error.find("(statement: " + insert.str()), std::string::npos) << error;
    if (!refusedAtOnce) {
      EXPECT_NE(error.find(test.expected), std::string::npos) << error;
    }
    ASSERT_TRUE(Store().RollbackTrans());
    EXPECT_EQ(Db().Count(table), 1);
    EXPECT_TRUE(Store().RunStatement(insert, {"之后"})) << Store().LastErrorText().GetString();
    EXPECT_EQ(Db().Count(table), 2);
  }
}

// A value the server cannot take as the column's type: the message names the row that gave it.
TEST_P(SharedExchangesTest, AValueOfTheWrongTypeAmongManyNamesItsRow) {
  if (IsSQLite()) GTEST_SKIP() << "SQLite stores a text in an integer column";
  const long long china = Db().AddCountry("中国");
  const CString insert("insert into " + Db().ProvinceTable() + " (CId, Name) values (?, ?)");
  ASSERT_TRUE(Store().BeginTrans());
  for (int i = 0; i < 300; ++i) {
    const Ostrel::Value parent = i == 150 ? Ostrel::Value("x150") : Ostrel::Value(china);
    ASSERT_TRUE(Store().RunStatement(insert, {parent, "省" + std::to_string(i)}));
  }
  EXPECT_FALSE(Store().CommitTrans());
  const std::string error = Store().LastErrorText().str();
  EXPECT_NE(error.find("\"x150\" (statement: " + insert.str() + "; values: 'x150', '省150')"), std::string::npos)
      << error;
  ASSERT_TRUE(Store().RollbackTrans());
  EXPECT_EQ(Db().Count(Db().ProvinceTable()), 0);
}

// More rows than may wait go by a COPY left running while the caller goes on: a row the server
// refuses there fails a later call (a statement that makes room again, or the commit), naming the
// row by its values; the rollback undoes everything and the connection goes on working.
TEST_P(SharedExchangesTest, ARowRefusedInRowsSentForRoomFailsALaterCallNamingIt) {
  Db().AddCountry("已有");
  RefuseName("拒绝");
  const CString insert("insert into " + Db().CountryTable() + " (Name) values (?)");
  ASSERT_TRUE(Store().BeginTrans());
  bool failed = false;
  for (int i = 0; i < 5000 && !failed; ++i)
    failed = !Store().RunStatement(insert, {i == 1500 ? std::string("拒绝") : "国" + std::to_string(i)});
  if (!failed) failed = !Store().CommitTrans();
  const std::string error = Store().LastErrorText().str();
  EXPECT_TRUE(failed);
  EXPECT_NE(error.find("insert into " + Db().CountryTable()), std::string::npos) << error;
  if (!IsSQLite()) {
    EXPECT_NE(error.find("values: '拒绝'"), std::string::npos) << error;
  }
  ASSERT_TRUE(Store().RollbackTrans()) << Store().LastErrorText().GetString();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_TRUE(Store().RunStatement(insert, {"之后"})) << Store().LastErrorText().GetString();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 2);
}

// Many rows sent ahead together (by COPY on a server, in its binary form where the values fit
// their columns): every value comes back as it was given, the doubles to the last bit, texts with
// tabs, line breaks and backslashes, and no value as none.
TEST_P(SharedExchangesTest, ManyRowsSentTogetherKeepEveryValueExactly) {
  const double reals[] = {0.1 + 0.2, -1e-300, 1.7976931348623157e308, 5e-324, 101325.0, -12.345, 1.0 / 3.0};
  const std::string texts[] = {"制表\t符", "换\n行", "反\\斜杠", "'引号'", "\\N", "普通"};
  const CString weather("insert into " + Db().WeatherTable() + " (CId, DjDqy, DistrictCode) values (?, ?, ?)");
  const CString country("insert into " + Db().CountryTable() + " (Name) values (?)");
  constexpr int kRows = 150;
  ASSERT_TRUE(Store().BeginTrans());
  for (int i = 0; i < kRows; ++i) {
    Ostrel::Params values{i + 1, nullptr, i % 5};
    if (i % 10 != 9) values[1] = Ostrel::Value(reals[i % 7]);
    ASSERT_TRUE(Store().RunStatement(weather, values));
    ASSERT_TRUE(Store().RunStatement(country, {texts[i % 6] + std::to_string(i)}));
  }
  ASSERT_TRUE(Store().CommitTrans()) << Store().LastErrorText().GetString();
  Ostrel::CADORecordset rs(&Store());
  ASSERT_TRUE(rs.Open(CString("select CId, DjDqy, DistrictCode from " + Db().WeatherTable() + " order by CId")));
  int seen = 0;
  for (; !rs.IsEOF(); rs.MoveToNext(), ++seen) {
    long id = 0;
    std::optional<double> pressure;
    long zone = -1;
    ASSERT_TRUE(rs.ReadFieldAt(0, id));
    rs.ReadField("DjDqy", pressure);
    ASSERT_TRUE(rs.ReadFieldAt(2, zone));
    const int i = static_cast<int>(id) - 1;
    SCOPED_TRACE(i);
    EXPECT_EQ(zone, i % 5);
    if (i % 10 == 9) {
      EXPECT_FALSE(pressure.has_value());
    } else {
      ASSERT_TRUE(pressure.has_value());
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*pressure), std::bit_cast<std::uint64_t>(reals[i % 7]));
    }
  }
  EXPECT_EQ(seen, kRows);
  rs.CloseRecordset();
  std::vector<std::string> names;
  for (const auto& row : Db().Rows("select Name from " + Db().CountryTable() + " order by Id")) names.push_back(row.at(0).value_or("?"));
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows));
  for (int i = 0; i < kRows; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)], texts[i % 6] + std::to_string(i));
}

VDV_INSTANTIATE_BACKENDS(SharedExchangesTest);

}  // namespace
