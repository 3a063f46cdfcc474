// What reaches the database: the trace shows every statement an engine is given, the store's own
// included (opening, schema listing, journal mode, writer lock, row counts, session settings);
// on PostgreSQL each statement is one round trip; names are indexed within their parent.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrel/ADORecordset.h"
#include "ostrel/StatementTrace.h"
#include "support/BackendTest.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

class StoreStatementsTest : public vdv_test::BackendTest {
 protected:
  void TearDown() override {
    Ostrel::SetStatementObserver({});
    vdv_test::BackendTest::TearDown();
  }
  static CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

  void Trace() {
    m_seen.clear();
    Ostrel::SetStatementObserver([this](std::string_view sql) { m_seen.emplace_back(sql); });
  }
  bool Saw(const std::string& start) const {
    return std::any_of(m_seen.begin(), m_seen.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  }
  std::string Seen() const {
    std::string all;
    for (const std::string& s : m_seen) all += s + "\n";
    return all;
  }

  std::vector<std::string> m_seen;
};

TEST_P(StoreStatementsTest, TheTraceShowsTheStatementsOfTheStoreItself) {
  Settings()->CloseDatabase();
  Trace();
  Ostrel::CADODatabase* db = Settings()->GetUserDatabase();
  ASSERT_TRUE(db->IsOpen());
  EXPECT_TRUE(Saw(IsSQLite() ? "select type, lower(name), lower(tbl_name) from sqlite_master"
                             : "select c.relkind::text, lower(c.relname)"))
      << Seen();
  if (IsSQLite()) {
    EXPECT_TRUE(Saw("select count(*) from sqlite_master")) << Seen();
    EXPECT_TRUE(Saw("pragma journal_mode=WAL")) << Seen();
  }

  Trace();
  ASSERT_TRUE(db->BeginTrans());
  ASSERT_TRUE(db->RollbackTrans());
  if (IsSQLite()) {
    EXPECT_EQ(m_seen, (std::vector<std::string>{"begin immediate", "rollback"}));
  } else {
    ASSERT_EQ(m_seen.size(), 3u) << Seen();
    EXPECT_EQ(m_seen[0], "begin");
    EXPECT_EQ(m_seen[1].rfind("select pg_advisory_xact_lock(", 0), 0u) << Seen();
    EXPECT_EQ(m_seen[2], "rollback");
  }

  // A row count past the rows read ahead is a query of its own.
  const long long country = Db().AddCountry("中国");
  const long long province = Db().AddProvince(country, "省");
  for (int i = 0; i < 65; ++i) Db().AddCity(province, "城" + std::to_string(i));
  Trace();
  {
    Ostrel::CADORecordset rs(db);
    ASSERT_TRUE(rs.Open(CString("select * from " + Db().CityTable() + " order by Id")));
    EXPECT_EQ(rs.RowCount(), 65);
  }
  if (IsSQLite()) {
    EXPECT_TRUE(Saw("select count(*) from (select * from " + Db().CityTable())) << Seen();
  } else {
    EXPECT_EQ(m_seen, std::vector<std::string>{"select * from " + Db().CityTable() + " order by Id"});
  }

  Trace();
  db->SetBusyTimeout(2500);
  if (!IsSQLite()) {
    EXPECT_EQ(m_seen, std::vector<std::string>{"set lock_timeout = 2500"});
  }
  db->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
}

// PostgreSQL: one exchange with the server for each statement, the first use of a text included;
// the writer lock comes with its "begin". SQLite has no server: no round trips at all.
TEST_P(StoreStatementsTest, EachStatementIsOneRoundTrip) {
  const long long country = Db().AddCountry("中国");
  Settings()->CloseDatabase();
  Ostrel::CADODatabase* db = Settings()->GetUserDatabase();
  ASSERT_TRUE(db->IsOpen());
  const long long opened = db->GetRoundTripCount();
  EXPECT_EQ(opened, IsSQLite() ? 0 : 1) << "the schema, in one query";

  Trace();
  const std::string c = Db().CountryTable();
  for (int round = 0; round < 2; ++round) {  // the first use of each text, then the second
    Ostrel::CADORecordset rs(db);
    ASSERT_TRUE(rs.Open(CString("select * from " + c + " where Id=?"), {country}));
    ASSERT_FALSE(rs.IsEOF());
    CString name;
    EXPECT_TRUE(rs.ReadField("Name", name));
    EXPECT_EQ(name, "中国");
    ASSERT_TRUE(db->RunStatement(CString("update " + c + " set Name=? where Id=?"), {"中国", country}));
  }
  ASSERT_TRUE(db->BeginTrans());
  ASSERT_TRUE(db->CommitTrans());
  EXPECT_EQ(m_seen.size(), IsSQLite() ? 6u : 7u) << Seen();
  EXPECT_EQ(db->GetRoundTripCount() - opened, IsSQLite() ? 0 : 6) << Seen();
}

// The look-up of every name-keyed write has an index of its own: the name within its parent.
TEST_P(StoreStatementsTest, NamesAreIndexedWithinTheirParent) {
  struct Case {
    std::string table, index, columns;
  };
  const Case cases[] = {
      {Db().CountryTable(), "Country_Name_idx", "Name"},
      {Db().ProvinceTable(), "Province_CId_Name_idx", "CId, Name"},
      {Db().CityTable(), "City_PId_Name_idx", "PId, Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    if (IsSQLite()) {
      EXPECT_EQ(Db().Text("select sql from sqlite_master where type='index' and name=?", {c.index}).value_or(""),
                "CREATE INDEX " + c.index + " on " + c.table + " (" + c.columns + ")");
      // The look-up uses it.
      const std::string where = c.columns == "Name" ? "Name=?" : c.columns.substr(0, 3) + "=? and Name=?";
      std::string plan;
      for (const auto& row : Db().Rows("explain query plan select * from " + c.table + " where " + where,
                                       c.columns == "Name" ? std::vector<std::string>{"甲"}
                                                           : std::vector<std::string>{"1", "甲"}))
        plan += row.back().value_or("") + "\n";
      EXPECT_NE(plan.find(c.index), std::string::npos) << plan;
    } else {
      std::string lower = c.columns;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
      EXPECT_NE(Db().Text("select indexdef from pg_indexes where schemaname = current_schema() and indexname = lower(?)",
                          {c.index})
                    .value_or("")
                    .find("(" + lower + ")"),
                std::string::npos);
    }
  }
  // Not unique: a catalogue that holds a name twice within one parent stays readable.
  const long long country = Db().AddCountry("中国");
  EXPECT_GT(Db().AddProvince(country, "重名"), 0);
  EXPECT_GT(Db().AddProvince(country, "重名"), 0);
}

VDV_INSTANTIATE_BACKENDS(StoreStatementsTest);

}  // namespace
