// The database and recordset wrappers: lazy fetching, reads and their conversions, stored rows,
// statement checks, transactions and the statement trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/StatementTrace.h"
#include "support/BackendTest.h"

namespace {

Ostrel::CADODatabase* Store() { return CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(); }

class RecordsetTest : public vdv_test::BackendTest {
 protected:
  // count rows in the country table named prefix1 … prefixN, in one raw statement.
  void AddCountries(int count, const std::string& prefix) {
    if (count < 1) return;
    Db().Exec("with recursive n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(count) +
              ") insert into " + Db().CountryTable() + " (Name) select '" + prefix + "'||i from n");
  }
  void AddProvinces(int countryId, int count) {
    if (count < 1) return;
    Db().Exec("with recursive n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(count) +
              ") insert into " + Db().ProvinceTable() + " (CId, Name) select " + std::to_string(countryId) +
              ", 'p'||i from n");
  }
  void MakeScratchTable() {
    Db().Exec("create table Scratch (Id integer primary key, A text, B text)");
  }
};

TEST_P(RecordsetTest, OpeningReadsNothingAndACommittedNewRowHasItsId) {
  AddCountries(300, "c");
  Ostrel::CADORecordset rs(Store());
  ASSERT_TRUE(rs.Open(CString("select * from " + Db().CountryTable())));
  ASSERT_TRUE(rs.AddRow());
  ASSERT_TRUE(rs.WriteField("Name", CString("新国")));
  ASSERT_TRUE(rs.CommitRow()) << rs.LastErrorText().GetString();
  EXPECT_EQ(rs.FetchedRowCount(), 0);

  long id = 0;
  ASSERT_TRUE(rs.ReadField("ID", id));
  EXPECT_EQ(id, Db().Integer("select max(Id) from " + Db().CountryTable()));
  EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable() + " where Id=" + std::to_string(id)), "新国");
  CString name;
  EXPECT_TRUE(rs.ReadField("name", name));
  EXPECT_EQ(name, "新国");
  EXPECT_EQ(Db().Count(Db().CountryTable()), 301);
}

TEST_P(RecordsetTest, ColumnNamesMatchWithoutRegardToCase) {
  const long long id = Db().AddCountry("法国");
  Ostrel::CADORecordset rs(Store());
  ASSERT_TRUE(rs.Open(CString("select Id, Name from " + Db().CountryTable())));
  for (const char* column : {"Id", "ID", "id", "iD"}) {
    long value = 0;
    EXPECT_TRUE(rs.ReadField(column, value)) << column;
    EXPECT_EQ(value, id) << column;
  }
  for (const char* column : {"Name", "NAME", "name"}) {
    CString value;
    EXPECT_TRUE(rs.ReadField(column, value)) << column;
    EXPECT_EQ(value, "法国") << column;
  }
  long byPosition = 0;
  CString nameByPosition;
  EXPECT_TRUE(rs.ReadFieldAt(0, byPosition));
  EXPECT_TRUE(rs.ReadFieldAt(1, nameByPosition, CString()));
  EXPECT_EQ(byPosition, id);
  EXPECT_EQ(nameByPosition, "法国");

  long untouched = 42;
  EXPECT_FALSE(rs.ReadField("Nom", untouched));
  EXPECT_EQ(untouched, 42);
  EXPECT_NE(rs.LastErrorText().Find("Nom"), -1) << rs.LastErrorText().GetString();
  EXPECT_FALSE(rs.ReadFieldAt(2, untouched));
  EXPECT_EQ(untouched, 42);
}

TEST_P(RecordsetTest, RowCountLeavesTheFirstRowCurrentOnEitherSideOfTheReadAhead) {
  const int counts[] = {0, 1, 63, 64, 65, 200};
  for (int c = 0; c < 6; ++c) {
    const int count = counts[c];
    SCOPED_TRACE(count);
    const int country = static_cast<int>(Db().AddCountry("k" + std::to_string(c)));
    AddProvinces(country, count);
    std::vector<long long> expected;
    for (const auto& row : Db().Rows("select Id from " + Db().ProvinceTable() + " where CId=" +
                                     std::to_string(country) + " order by Id"))
      expected.push_back(std::stoll(*row[0]));
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(count));

    Ostrel::CADORecordset rs(Store());
    ASSERT_TRUE(rs.Open(CString("select Id, Name from " + Db().ProvinceTable() + " where CId=? order by Id"),
                        {country}));
    EXPECT_EQ(rs.RowCount(), count);
    EXPECT_EQ(rs.RowCount(), count);  // asking again changes nothing
    std::vector<long long> seen;
    for (int i = 0; i < rs.RowCount(); ++i) {
      long id = 0;
      ASSERT_TRUE(rs.ReadFieldAt(0, id)) << rs.LastErrorText().GetString();
      seen.push_back(id);
      ASSERT_TRUE(rs.MoveToNext());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(rs.IsEOF());
    long past = -1;
    EXPECT_FALSE(rs.ReadFieldAt(0, past));
    EXPECT_EQ(past, -1);
  }
}

TEST_P(RecordsetTest, RowCountAskedPartWayThroughCountsTheWholeResult) {
  const int country = static_cast<int>(Db().AddCountry("k"));
  AddProvinces(country, 150);
  Ostrel::CADORecordset rs(Store());
  ASSERT_TRUE(rs.Open(CString("select Id from " + Db().ProvinceTable() + " order by Id")));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(rs.MoveToNext());
  long before = 0, after = 0;
  ASSERT_TRUE(rs.ReadFieldAt(0, before));
  EXPECT_EQ(rs.RowCount(), 150);
  ASSERT_TRUE(rs.ReadFieldAt(0, after));
  EXPECT_EQ(after, before);
  int rest = 0;
  while (!rs.IsEOF()) {
    ++rest;
    rs.MoveToNext();
  }
  EXPECT_EQ(rest, 140);
}

TEST_P(RecordsetTest, RowCountOfLongOrderedAndLimitedResults) {
  const int country = static_cast<int>(Db().AddCountry("k"));
  AddProvinces(country, 200);
  const std::string p = Db().ProvinceTable();
  struct Case {
    std::string sql;
    int rows;
  };
  const Case cases[] = {
      {"select Id from " + p + " order by Id", 200},
      {"select Id from " + p + " order by Id desc limit 100", 100},
      {"select Id from " + p + " order by Id limit 100 offset 150", 50},
      {"select Id from " + p + " order by Id limit 300 offset 70", 130},
      {"select * from (select Id from " + p + " order by Id limit 90) t order by Id", 90},
      {"select Id from " + p + " where Name <> 'order by' order by Id", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Ostrel::CADORecordset rs(Store());
    ASSERT_TRUE(rs.Open(CString(c.sql))) << rs.LastErrorText().GetString();
    EXPECT_EQ(rs.RowCount(), c.rows);
    int stepped = 0;
    while (!rs.IsEOF()) {
      ++stepped;
      rs.MoveToNext();
    }
    EXPECT_EQ(stepped, c.rows);
  }
}

TEST_P(RecordsetTest, ReadsConvertOrFailLeavingTheVariableAlone) {
  MakeScratchTable();
  struct Case {
    const char* label;
    const char* text;  // null: SQL NULL
    bool asIntOk;
    int asInt;
    bool asDoubleOk;
    double asDouble;
  };
  const Case cases[] = {
      {"whole number text", "42", true, 42, true, 42.0},
      {"decimal text", "12.5", true, 12, true, 12.5},
      {"blank-padded number", " 7 ", true, 7, true, 7.0},
      {"not a number", "abc", false, 0, false, 0.0},
      {"number then text", "12abc", false, 0, false, 0.0},
      {"empty text", "", false, 0, false, 0.0},
      {"too large for an int", "3000000000", false, 0, true, 3e9},
      {"null", nullptr, true, 0, true, 0.0},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    if (c.text) {
      Db().Exec("insert into Scratch (Id, A) values (" + std::to_string(id) + ", ?)", {c.text});
    } else {
      Db().Exec("insert into Scratch (Id, A) values (" + std::to_string(id) + ", null)");
    }
  }
  Ostrel::CADORecordset rs(Store());
  ASSERT_TRUE(rs.Open("select A from Scratch order by Id"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int asInt = -99;
    double asDouble = -99.0;
    EXPECT_EQ(rs.ReadField("A", asInt) != 0, c.asIntOk);
    EXPECT_EQ(asInt, c.asIntOk ? c.asInt : -99);
    EXPECT_EQ(rs.ReadField("A", asDouble) != 0, c.asDoubleOk);
    EXPECT_DOUBLE_EQ(asDouble, c.asDoubleOk ? c.asDouble : -99.0);
    CString text("old");
    EXPECT_TRUE(rs.ReadField("A", text, CString("默认")));
    EXPECT_EQ(text, c.text ? c.text : "默认");
    rs.MoveToNext();
  }
}

// Values of every kind in one column (which only SQLite allows), read from the rows kept by the
// read-ahead of RowCount, from the statement past them, and from the statement alone; a value
// written to one row is not seen on the next.
TEST_P(RecordsetTest, EveryKindOfValueReadsAlikeFromTheReadAheadAndFromTheStatement) {
  if (!IsSQLite()) GTEST_SKIP() << "a PostgreSQL column holds values of one type";
  constexpr int kRows = 80;  // more than the read-ahead keeps
  const CString sql(
      "with recursive n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(kRows) +
      ") select i as Id, case i%4 when 0 then i when 1 then i+0.5 when 2 then 't'||i end as V from n order by i");
  // What a row reads as: whole number, number, text (default for NULL), and whether each read worked.
  const auto expected = [](int i) {
    switch (i % 4) {
      case 0: return "long " + std::to_string(i) + " double " + std::to_string(i) + ".0 text " + std::to_string(i);
      case 1: return "long " + std::to_string(i) + " double " + std::to_string(i) + ".5 text " + std::to_string(i) + ".5";
      case 2: return "long failed double failed text t" + std::to_string(i);
      default: return std::string("long 0 double 0.0 text 默认");
    }
  };
  const auto readRow = [](Ostrel::CADORecordset& rs) {
    long whole = -1;
    double number = -1.0;
    CString text("old");
    std::string row = "long ";
    row += rs.ReadFieldAt(1, whole) ? std::to_string(whole) : (whole == -1 ? "failed" : "changed on failure");
    row += " double ";
    if (rs.ReadField("v", number)) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.1f", number);
      row += buffer;
    } else {
      row += number == -1.0 ? "failed" : "changed on failure";
    }
    row += " text ";
    row += rs.ReadFieldAt(1, text, CString("默认")) ? text.str() : "failed";
    return row;
  };
  for (const bool countFirst : {true, false}) {
    SCOPED_TRACE(countFirst ? "counted first" : "not counted");
    Ostrel::CADORecordset rs(Store());
    ASSERT_TRUE(rs.Open(sql)) << rs.LastErrorText().GetString();
    if (countFirst) {
      EXPECT_EQ(rs.RowCount(), kRows);
    }
    int i = 0;
    for (; !rs.IsEOF(); rs.MoveToNext()) {
      ++i;
      long id = 0;
      ASSERT_TRUE(rs.ReadFieldAt(0, id));
      ASSERT_EQ(id, i);
      EXPECT_EQ(readRow(rs), expected(i)) << "row " << i;
      if (i == 10 || i == 70) {
        ASSERT_TRUE(rs.WriteField("V", CString("written")));  // never committed
      }
    }
    EXPECT_EQ(i, kRows);
    EXPECT_FALSE(rs.MoveToNext());
  }
}

TEST_P(RecordsetTest, AnEditedRowIsUpdatedByItsIdAndReadsShowTheNewValue) {
  const long long keep = Db().AddCountry("甲");
  const long long edit = Db().AddCountry("乙");
  Ostrel::CADORecordset rs(Store());
  ASSERT_TRUE(rs.Open(CString("select * from " + Db().CountryTable() + " where Id=?"), {edit}));
  ASSERT_TRUE(rs.WriteField("NAME", CString("丙")));
  CString pending;
  ASSERT_TRUE(rs.ReadField("Name", pending));
  EXPECT_EQ(pending, "丙");
  ASSERT_TRUE(rs.CommitRow()) << rs.LastErrorText().GetString();
  EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable() + " where Id=" + std::to_string(edit)), "丙");
  EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable() + " where Id=" + std::to_string(keep)), "甲");

  // A column the query does not have cannot be written; the row is not stored half-way.
  EXPECT_FALSE(rs.WriteField("Population", 5));
  EXPECT_NE(rs.LastErrorText().Find("Population"), -1);
}

TEST_P(RecordsetTest, RowsThatCannotBeAddressedAreNotStored) {
  const long long country = Db().AddCountry("甲");
  Db().AddProvince(country, "乙");
  struct Case {
    const char* label;
    std::string sql;
    bool add;  // AddRow, else edit the current row
  };
  const std::string c = Db().CountryTable(), p = Db().ProvinceTable();
  const Case cases[] = {
      {"edit without an ID column", "select Name from " + c, false},
      {"add to a join", "select * from " + c + " join " + p + " on " + p + ".CId=" + c + ".Id", true},
      {"add to two tables", "select * from " + c + ", " + p, true},
      {"add to a union", "select Name from " + c + " union select Name from " + p, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Ostrel::CADORecordset rs(Store());
    ASSERT_TRUE(rs.Open(CString(k.sql))) << rs.LastErrorText().GetString();
    if (k.add) {
      EXPECT_FALSE(rs.AddRow());
    } else {
      ASSERT_TRUE(rs.WriteField("Name", CString("丁")));
      EXPECT_FALSE(rs.CommitRow());
    }
    EXPECT_FALSE(rs.LastErrorText().IsEmpty());
  }
  EXPECT_EQ(Db().Count(c), 1);
  EXPECT_EQ(Db().Count(p), 1);
  EXPECT_EQ(Db().Text("select Name from " + c), "甲");
}

// Counts and statement boundaries are checked before anything is sent; what only the server can
// tell (a missing table, bad syntax) SQLite tells when the statement is prepared at Open, and
// PostgreSQL with the statement's first exchange, the first row. Nothing runs either way.
TEST_P(RecordsetTest, StatementTextIsCheckedBeforeAnythingRuns) {
  Db().AddCountry("甲");
  struct Case {
    const char* label;
    std::string sql;
    Ostrel::Params params;
    bool serverCheck;
  };
  const std::string c = Db().CountryTable();
  const Case cases[] = {
      {"too few values", "select * from " + c + " where Id=? and Name=?", {1}, false},
      {"too many values", "select * from " + c + " where Id=?", {1, 2}, false},
      {"a second statement", "select * from " + c + "; delete from " + c, {}, false},
      {"a second statement after a literal", "select ';' from " + c + "; delete from " + c, {}, false},
      {"a missing table", "select * from NoSuchTable", {}, true},
      {"bad syntax", "selec * from " + c, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Ostrel::CADORecordset rs(Store());
    const bool opened = rs.Open(CString(k.sql), k.params);
    if (opened) {
      EXPECT_TRUE(k.serverCheck && !IsSQLite());
      EXPECT_TRUE(rs.LastErrorText().IsEmpty());
      EXPECT_TRUE(rs.IsEOF());
    } else {
      EXPECT_FALSE(rs.IsOpen());
    }
    EXPECT_FALSE(rs.LastErrorText().IsEmpty());
    EXPECT_EQ(rs.RowCount(), -1);
    EXPECT_FALSE(Store()->RunStatement(CString(k.sql), k.params));
  }
  EXPECT_EQ(Db().Count(c), 1);
}

TEST_P(RecordsetTest, ClosingTheDatabaseClosesItsRecordsets) {
  Db().AddCountry("甲");
  Ostrel::CADODatabase own;
  ASSERT_TRUE(own.Open(CString(Db().Uri())));
  Ostrel::CADORecordset rs(&own);
  ASSERT_TRUE(rs.Open(CString("select * from " + Db().CountryTable())));
  ASSERT_FALSE(rs.IsEOF());
  own.Close();
  EXPECT_FALSE(rs.IsOpen());
  CString name;
  EXPECT_FALSE(rs.ReadField("Name", name));
  EXPECT_FALSE(rs.MoveToNext());
  EXPECT_FALSE(rs.AddRow());
  EXPECT_FALSE(rs.Open(CString("select * from " + Db().CountryTable())));
  EXPECT_NE(rs.LastErrorText().Find("not open"), -1) << rs.LastErrorText().GetString();
}

TEST_P(RecordsetTest, TheSameQueryCanBeOpenTwiceAtOnce) {
  for (int i = 0; i < 5; ++i) Db().AddCountry("n" + std::to_string(i));
  const CString sql("select Id from " + Db().CountryTable() + " order by Id");
  Ostrel::CADORecordset outer(Store()), inner(Store());
  ASSERT_TRUE(outer.Open(sql));
  int pairs = 0;
  while (!outer.IsEOF()) {
    ASSERT_TRUE(inner.Open(sql));
    long a = 0, b = 0;
    outer.ReadFieldAt(0, a);
    while (!inner.IsEOF()) {
      inner.ReadFieldAt(0, b);
      if (a == b) ++pairs;
      inner.MoveToNext();
    }
    outer.MoveToNext();
  }
  EXPECT_EQ(pairs, 5);
}

TEST_P(RecordsetTest, TransactionsCommitOrRollBackTheirRows) {
  Ostrel::CADODatabase* db = Store();
  const CString insert("insert into " + Db().CountryTable() + " (Name) values (?)");
  ASSERT_TRUE(db->BeginTrans());
  EXPECT_FALSE(db->BeginTrans());  // one at a time
  ASSERT_TRUE(db->RunStatement(insert, {"撤销"}));
  ASSERT_TRUE(db->RollbackTrans());
  EXPECT_EQ(Db().Count(Db().CountryTable()), 0);

  ASSERT_TRUE(db->BeginTrans());
  ASSERT_TRUE(db->RunStatement(insert, {"保留"}));
  ASSERT_TRUE(db->CommitTrans());
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_FALSE(db->CommitTrans());
  EXPECT_FALSE(db->RollbackTrans());
}

TEST_P(RecordsetTest, RunStatementBindsValuesAndCountsChangedRows) {
  Db().AddCountry("甲");
  Db().AddCountry("乙");
  Ostrel::CADODatabase* db = Store();
  ASSERT_TRUE(db->RunStatement(CString("update " + Db().CountryTable() + " set Name=? where Name=?"), {"丙", "乙"}));
  EXPECT_EQ(db->GetAffectedRows(), 1);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='丙'"), 1);
}

TEST_P(RecordsetTest, TheObserverSeesEveryStatementInOrderWithPlaceholdersOnly) {
  std::vector<std::string> seen;
  Ostrel::SetStatementObserver([&](std::string_view sql) { seen.emplace_back(sql); });
  Ostrel::CADODatabase* db = Store();
  const std::string c = Db().CountryTable();
  db->RunStatement(CString("insert into " + c + " (Name) values (?)"), {"秘密的名字"});
  {
    Ostrel::CADORecordset rs(db);
    rs.Open(CString("select * from " + c + " where Name=?"), {"秘密的名字"});
    rs.WriteField("Name", CString("另一个秘密"));
    rs.CommitRow();
    rs.Open(CString("select * from " + c));
    rs.AddRow();
    rs.WriteField("Name", CString("第三个秘密"));
    rs.CommitRow();
  }
  Ostrel::SetStatementObserver({});

  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "insert into " + c + " (Name) values (?)");
  EXPECT_EQ(seen[1], "select * from " + c + " where Name=?");
  EXPECT_EQ(seen[2], "update " + c + " set name=? where id=?");
  EXPECT_EQ(seen[3], "select * from " + c);
  EXPECT_EQ(seen[4].rfind("insert into " + c + " (name) values (?)", 0), 0u) << seen[4];
  for (const std::string& s : seen) EXPECT_EQ(s.find("秘密"), std::string::npos) << s;
}

TEST_P(RecordsetTest, TheTraceOnStandardErrorShowsStatementsButNeverValues) {
  Ostrel::SetStatementTraceEnabled(true);
  testing::internal::CaptureStderr();
  Store()->RunStatement(CString("insert into " + Db().CountryTable() + " (Name) values (?)"), {"s3cret-value"});
  const std::string trace = testing::internal::GetCapturedStderr();
  Ostrel::SetStatementTraceEnabled(false);
  EXPECT_NE(trace.find("insert into " + Db().CountryTable() + " (Name) values (?)"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("s3cret-value"), std::string::npos) << trace;
}

VDV_INSTANTIATE_BACKENDS(RecordsetTest);

}  // namespace
