// Location records: the name-keyed existence test, insert and update, row mapping, copying.

#include <gtest/gtest.h>

#include "LocationTraits.h"
#include "support/BackendTest.h"

using Quelmor::DBS_ADDED;
using Quelmor::DBS_ERROR;
using Quelmor::DBS_EXIST;
using Quelmor::DBS_NOT_EXIST;
using Quelmor::DBS_UPDATED;
using vdv_test::Backend;

namespace {

// The member templates hold the test bodies, written once and run for the record types through
// FOR_EACH_LOCATION. Location<R> covers the differences between them: the table, the parent
// column, and kHasParent, which is false for a country. Most calls pass nullptr as the database,
// and the checks through Db() show that the records then reach the test's own store.
class LocationRecordsTest : public vdv_test::BackendTest {
 protected:
  // Covers a first insert, then both values of copyFound when the key is already stored. The
  // lookup by key comes before the insert, so repeating the call must leave a single row.
  template <class R>
  void AddNewThenFindIt() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    R record = MakeLocation<R>("佛山", parent);
    ASSERT_EQ(record.AddIfNotExist(nullptr, 1), DBS_ADDED);
    ASSERT_GE(record.ID, 1);
    EXPECT_EQ(RawName<R>(Db(), record.ID), "佛山");
    EXPECT_EQ(L::RawParent(Db(), record.ID), parent);

    // The same key again: found, not added. copyFound = 1 loads the row into the record.
    R again = MakeLocation<R>("佛山", parent);
    again.RecordFlag = 9;
    EXPECT_EQ(again.AddIfNotExist(nullptr, 1), DBS_EXIST);
    EXPECT_EQ(again.ID, record.ID);
    EXPECT_EQ(Db().Count(L::Table(), "Name='佛山'"), 1);

    // copyFound = 0 leaves the record as it was, its ID included.
    R untouched = MakeLocation<R>("佛山", parent, -3);
    untouched.Reserved = 5;
    EXPECT_EQ(untouched.AddIfNotExist(nullptr, 0), DBS_EXIST);
    // -3 is no stored id, so anything loaded from the found row would show here.
    EXPECT_EQ(untouched.ID, -3);
    EXPECT_EQ(untouched.Reserved, 5);
    EXPECT_EQ(L::Parent(untouched), parent);
  }

  // Stores a name under one parent and adds it under another. Where the record has a parent the
  // two keys differ and a second row appears; a country has nothing to tell them apart, so the
  // existing row is found.
  template <class R>
  void KeyIncludesTheParent() {
    using L = Location<R>;
    const int first = static_cast<int>(L::MakeParent(Db(), "甲"));
    const int second = static_cast<int>(L::MakeParent(Db(), "乙"));
    const long long existing = L::AddRaw(Db(), first, "朝阳");
    R record = MakeLocation<R>("朝阳", second);
    if (L::kHasParent) {
      EXPECT_EQ(record.AddIfNotExist(nullptr, 1), DBS_ADDED);
      EXPECT_NE(record.ID, existing);
      EXPECT_EQ(Db().Count(L::Table(), "Name='朝阳'"), 2);
    } else {
      // Country names are unique in the whole table.
      EXPECT_EQ(record.AddIfNotExist(nullptr, 1), DBS_EXIST);
      EXPECT_EQ(record.ID, existing);
      EXPECT_EQ(Db().Count(L::Table(), "Name='朝阳'"), 1);
    }
  }

  // The steps share two rows and build on each other: the second renames the row own from 一 to 三,
  // and the later clashes check that it still has that name. The key is looked up before writing,
  // and a match under another ID refuses the update.
  template <class R>
  void UpdateIfNoOtherCases() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    const long long own = L::AddRaw(Db(), parent, "一");
    const long long other = L::AddRaw(Db(), parent, "二");

    // Name unchanged: its own row is found and updated.
    R same = MakeLocation<R>("一", parent, static_cast<int>(own));
    EXPECT_EQ(same.UpdateIfNoOther(nullptr, 1), DBS_UPDATED);
    EXPECT_EQ(same.ID, own);

    // Renamed to a name no row has: written.
    R renamed = MakeLocation<R>("三", parent, static_cast<int>(own));
    EXPECT_EQ(renamed.UpdateIfNoOther(nullptr, 1), DBS_UPDATED);
    EXPECT_EQ(RawName<R>(Db(), own), "三");

    // Renamed to another row's name: nothing written; copyFound = 1 takes the other row.
    R clash = MakeLocation<R>("二", parent, static_cast<int>(own));
    EXPECT_EQ(clash.UpdateIfNoOther(nullptr, 1), DBS_EXIST);
    EXPECT_EQ(clash.ID, other);
    EXPECT_EQ(RawName<R>(Db(), own), "三");
    EXPECT_EQ(Db().Count(L::Table(), "Name='二'"), 1);

    // The same clash with copyFound = 0: the record keeps its own ID and name.
    R kept = MakeLocation<R>("二", parent, static_cast<int>(own));
    EXPECT_EQ(kept.UpdateIfNoOther(nullptr, 0), DBS_EXIST);
    EXPECT_EQ(kept.ID, own);
    EXPECT_EQ(kept.Name, "二");
    EXPECT_EQ(RawName<R>(Db(), own), "三");

    // A record that stands for no row and a free name: the update has no row to write.
    R orphan = MakeLocation<R>("四", parent, 0);
    // No row has this name, so the lookup finds no clash, and the update for ID 0 then reaches no
    // row. The result is an error and not a silent insert.
    EXPECT_EQ(orphan.UpdateIfNoOther(nullptr, 1), DBS_ERROR);
    EXPECT_EQ(Db().Count(L::Table(), "Name='四'"), 0);
  }

  // AddRaw can store the same key twice, which AddIfNotExist would refuse. The lookup then returns
  // the first row, and UpdateIfNoOther compares the record's ID with that one, so the outcome
  // depends on which of the two rows the record stands for.
  template <class R>
  void DuplicateKeysCompareTheFirstRow() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    const long long first = L::AddRaw(Db(), parent, "双");
    const long long second = L::AddRaw(Db(), parent, "双");
    R probe = MakeLocation<R>("双", parent);
    EXPECT_EQ(probe.IsExist(nullptr), DBS_EXIST);
    EXPECT_EQ(probe.ID, first);

    // The second row's own record meets the first row and is refused.
    R secondRecord = MakeLocation<R>("双", parent, static_cast<int>(second));
    EXPECT_EQ(secondRecord.UpdateIfNoOther(nullptr, 0), DBS_EXIST);
    R firstRecord = MakeLocation<R>("双", parent, static_cast<int>(first));
    EXPECT_EQ(firstRecord.UpdateIfNoOther(nullptr, 0), DBS_UPDATED);
  }

  template <class R>
  void IsExistWithoutMatchLeavesTheRecord() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    L::AddRaw(Db(), parent, "有");
    // 77 and the 4 below are there to be overwritten: IsExist takes over the found row's ID on a
    // match, and must touch nothing without one.
    R record = MakeLocation<R>("无", parent, 77);
    record.Reserved = 4;
    EXPECT_EQ(record.IsExist(nullptr), DBS_NOT_EXIST);
    EXPECT_EQ(record.ID, 77);
    EXPECT_EQ(record.Name, "无");
    EXPECT_EQ(L::Parent(record), parent);
    EXPECT_EQ(record.Reserved, 4);
  }

  template <class R>
  void MakeObjectFromRSReadsOrLeaves() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    const long long id = L::AddRaw(Db(), parent, "读");

    R record;
    Ostrel::CADORecordset rs;
    ASSERT_TRUE(record.ExecSql(CString("select * from " + L::Table() + " where Id=?"), {id}, &rs));
    EXPECT_EQ(record.MakeObjectFromRS(rs), 1);
    EXPECT_EQ(record.ID, id);
    EXPECT_EQ(record.Name, "读");
    EXPECT_EQ(L::Parent(record), parent);

    // No current row: the base read fails and nothing else is read.
    R kept = MakeLocation<R>("留", 12345, 8);
    Ostrel::CADORecordset empty;
    // No row has Id -1, so the query itself succeeds and leaves an open recordset without a
    // current row.
    ASSERT_TRUE(kept.ExecSql(CString("select * from " + L::Table() + " where Id=-1"), &empty));
    EXPECT_EQ(kept.MakeObjectFromRS(empty), 0);
    EXPECT_EQ(kept.Name, "留");
    // A country has no parent field to keep the 12345 in, so its parent reads as 0.
    EXPECT_EQ(L::Parent(kept), L::kHasParent ? 12345 : 0);
    EXPECT_EQ(kept.ID, 8);
  }

  template <class R>
  void ReadDataById() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "甲"));
    const long long id = L::AddRaw(Db(), parent, "按号");
    R record;
    EXPECT_NE(record.ReadData(id, nullptr), 0);
    EXPECT_EQ(record.ID, id);
    EXPECT_EQ(record.Name, "按号");
    EXPECT_EQ(L::Parent(record), parent);

    R missing;
    // An id 1000 past the row just added matches nothing. The read returns 0 and the record is
    // left with an ID below 1, as a new record has.
    EXPECT_EQ(missing.ReadData(id + 1000, nullptr), 0);
    EXPECT_LT(missing.ID, 1);
  }

  template <class R>
  void DefaultsInitAndCopies() {
    using L = Location<R>;
    R fresh;
    EXPECT_TRUE(fresh.Name.IsEmpty());
    EXPECT_EQ(L::Parent(fresh), 0);
    EXPECT_EQ(fresh.Reserved, 0);
    EXPECT_LT(fresh.ID, 1);

    // The fields get distinct values, so one that the copy constructor or the assignment forgets
    // or mixes up shows in the loop below.
    R full = MakeLocation<R>("满", 31, 41);
    full.Reserved = 5;
    full.RecordFlag = 9;
    full.ErrorText = "坏";
    R copy(full);
    R assigned;
    assigned = full;
    for (const R* r : {&copy, &assigned}) {
      EXPECT_EQ(r->Name, "满");
      EXPECT_EQ(L::Parent(*r), L::kHasParent ? 31 : 0);
      EXPECT_EQ(r->ID, 41);
      EXPECT_EQ(r->Reserved, 5);
      EXPECT_EQ(r->RecordFlag, 9);
      EXPECT_EQ(r->ErrorText, "坏");
    }

    full.Init();
    EXPECT_TRUE(full.Name.IsEmpty());
    EXPECT_EQ(L::Parent(full), 0);
    EXPECT_EQ(full.Reserved, 0);
    EXPECT_LT(full.ID, 1);
  }
};

TEST_P(LocationRecordsTest, AddIfNotExistInsertsOnceAndFindsTheRowAfterwards) {
  FOR_EACH_LOCATION(AddNewThenFindIt);
}

TEST_P(LocationRecordsTest, TheKeyOfProvincesAndCitiesIncludesTheParentCountriesAreGlobal) {
  FOR_EACH_LOCATION(KeyIncludesTheParent);
}

TEST_P(LocationRecordsTest, UpdateIfNoOtherUpdatesItsOwnRowAndRefusesAnotherRowsName) {
  FOR_EACH_LOCATION(UpdateIfNoOtherCases);
}

TEST_P(LocationRecordsTest, WithDuplicateKeysTheFirstRowIsTheOneCompared) {
  FOR_EACH_LOCATION(DuplicateKeysCompareTheFirstRow);
}

TEST_P(LocationRecordsTest, IsExistWithoutAMatchReportsNotExistAndChangesNothing) {
  FOR_EACH_LOCATION(IsExistWithoutMatchLeavesTheRecord);
}

TEST_P(LocationRecordsTest, MakeObjectFromRSReadsTheRowOrLeavesTheRecordWhenThereIsNone) {
  FOR_EACH_LOCATION(MakeObjectFromRSReadsOrLeaves);
}

TEST_P(LocationRecordsTest, ReadDataLoadsARowById) { FOR_EACH_LOCATION(ReadDataById); }

TEST_P(LocationRecordsTest, DefaultsInitAndCopiesCarryAllFields) { FOR_EACH_LOCATION(DefaultsInitAndCopies); }

// A parent has to be saved before its child, because AddIfNotExist fills in the ID that the child
// then stores as CId or PId.
TEST_P(LocationRecordsTest, EditorSaveChainsIdsFromCountryToCity) {
  CQVCountry country;
  country.Name = "中国";
  CQVProvince province;
  province.Name = "广东";
  CQVCity city;
  city.Name = "广州";
  ASSERT_EQ(country.AddIfNotExist(nullptr, 1), DBS_ADDED);
  province.CId = country.ID;
  ASSERT_EQ(province.AddIfNotExist(nullptr, 1), DBS_ADDED);
  city.PId = province.ID;
  ASSERT_EQ(city.AddIfNotExist(nullptr, 1), DBS_ADDED);

  EXPECT_EQ(Db().Integer("select CId from " + Db().ProvinceTable() + " where Id=" + std::to_string(province.ID)),
            country.ID);
  EXPECT_EQ(Db().Integer("select PId from " + Db().CityTable() + " where Id=" + std::to_string(city.ID)),
            province.ID);

  // Saving the same names again reuses every row.
  CQVCountry country2;
  country2.Name = "中国";
  CQVProvince province2;
  province2.Name = "广东";
  CQVCity city2;
  city2.Name = "广州";
  // copyFound = 1 matters here: it puts the found country's ID into the record, and the province
  // lookup needs that ID as part of its key. With 0 the ID would stay as it was, and the province
  // would be looked up under the wrong parent.
  EXPECT_EQ(country2.AddIfNotExist(nullptr, 1), DBS_EXIST);
  province2.CId = country2.ID;
  EXPECT_EQ(province2.AddIfNotExist(nullptr, 1), DBS_EXIST);
  city2.PId = province2.ID;
  EXPECT_EQ(city2.AddIfNotExist(nullptr, 1), DBS_EXIST);
  EXPECT_EQ(city2.ID, city.ID);
  EXPECT_EQ(Db().Count(Db().CityTable()), 1);
}

// The one country is there so that a table cleared or filled by these calls would show in the
// counts. The loops cover the four pairs of no database and the user database.
TEST_P(LocationRecordsTest, StaticTableOperationsDoNothing) {
  Db().AddCountry("中国");
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  for (Ostrel::CADODatabase* a : {static_cast<Ostrel::CADODatabase*>(nullptr), db}) {
    for (Ostrel::CADODatabase* b : {static_cast<Ostrel::CADODatabase*>(nullptr), db}) {
      CQVCountry::UpdateCountryTableData(a, b);
      CQVProvince::UpdateProvinceTableData(a, b);
      CQVCity::UpdateCityTableData(a, b);
    }
  }
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_EQ(Db().Count(Db().ProvinceTable()), 0);
  EXPECT_EQ(Db().Count(Db().CityTable()), 0);
}

TEST_P(LocationRecordsTest, AnExplicitDatabaseIsUsedAsGiven) {
  // A second connection of its own to the same store.
  Ostrel::CADODatabase other;
  ASSERT_TRUE(other.Open(CString(Db().Uri())));
  CQVCountry country;
  country.Name = "日本";
  // The row is written through other and counted through Db(), so it must have reached the shared
  // store and not just the connection that wrote it.
  EXPECT_EQ(country.AddIfNotExist(&other, 1), DBS_ADDED);
  EXPECT_EQ(country.IsExist(&other), DBS_EXIST);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='日本'"), 1);
}

// A TEST_P suite does not run until it is instantiated; this runs the cases above on the test
// backends.
VDV_INSTANTIATE_BACKENDS(LocationRecordsTest);

}  // namespace
