// Statements that share an exchange with the server: rows inserted in a transaction without
// waiting for each, and queries run together. What they store, what a failure among them says and
// undoes, and the round trips they take on PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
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

VDV_INSTANTIATE_BACKENDS(SharedExchangesTest);

}  // namespace
