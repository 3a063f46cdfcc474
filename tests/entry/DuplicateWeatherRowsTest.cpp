// A city with two weather rows in a table (a catalogue another program filled, or one written by
// two writers before the names were locked) is read by its first row, the one with the lowest ID:
// the administrator's look-up, the manager and the record it hands the host, the pressures of
// ShowWeatherDlgById1 and the C interface all give that row's values, on both engines. The first
// row is the one the editor and the copy then update, so what the host receives is what was edited.
//
// The first row is moved away from the city and back after the second is stored: PostgreSQL then
// keeps it, and its entry in the index of CId, behind the second, so that a read asking for no
// order gets the second row first there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "admin/VODiduvorDataAdmin.h"
#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "entry/vodiduvor.h"
#include "records/VODiduvor.h"
#include "support/BackendTest.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // radians

// One table's two rows of the city: the values of each, in the table's units (hPa, degrees).
struct RowValues {
  double summerPressureHpa;
  double winterPressureHpa;
  double longitude;
};
struct TableRows {
  const char* label;
  int source;
  RowValues first;
  RowValues second;
};
constexpr TableRows kTables[] = {
    {"design code", 0, {998.6, 1020.4, 116.41}, {1003.0, 1024.0, 117.2}},
    {"handbook", 1, {1000.0, 1021.0, 116.5}, {995.0, 1018.0, 115.9}},
};

class DuplicateWeatherRows : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    const long long china = Db().AddCountry("中国");
    const long long province = Db().AddProvince(china, "北京");
    m_city = Db().AddCity(province, "北京");
    for (const TableRows& table : kTables) {
      const bool handbook = table.source != 0;
      const long long first = Db().AddWeather(m_city, Columns(table.first), handbook);
      const long long second = Db().AddWeather(m_city, Columns(table.second), handbook);
      ASSERT_LT(first, second);
      const std::string name = handbook ? vdv_test::TempDatabase::WeatherNewTable() : vdv_test::TempDatabase::WeatherTable();
      // Away from the city and back: the row's new version and its index entry come after the second's.
      const std::string where = " where ID=" + std::to_string(first);
      ASSERT_TRUE(Db().Exec("update " + name + " set CId=-1, DjSwPjFs=2.5" + where));
      ASSERT_TRUE(Db().Exec("update " + name + " set CId=" + std::to_string(m_city) + where));
    }
    m_ui.Backend().Reset();
  }
  void TearDown() override {
    EXPECT_EQ(m_ui.Backend().PendingSteps(), 0u) << "steps left over";
    m_ui.Backend().Reset();
    BackendTest::TearDown();
  }

  // The load calculation's five values are there, so that OK hands the city over without asking.
  static std::map<std::string, double> Columns(const RowValues& row) {
    return {{"XjDqy", row.summerPressureHpa}, {"DjDqy", row.winterPressureHpa}, {"JD", row.longitude}, {"WD", 39.9},
            {"XjKtSwGqWd", 33.5}, {"DjKtSwGqWd", -9.9}, {"DjCnSwGqWd", -7.6}};
  }

  long long m_city = 0;
  CUiDriver m_ui;
};

TEST_P(DuplicateWeatherRows, TheAdministratorReadsTheFirstRow) {
  CVODiduvorDataAdmin admin;
  for (const TableRows& table : kTables) {
    SCOPED_TRACE(table.label);
    CVODiduvor plain;
    ASSERT_EQ(admin.GetWeatherOfCity(plain, static_cast<long>(m_city), table.source), 1);
    EXPECT_NEAR(plain.XjDqy, table.first.summerPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(plain.JD, table.first.longitude, 1e-9);
    EXPECT_NEAR(plain.DjSwPjFs, 2.5, 1e-9);

    CVODiduvor withProvenance;
    Quelmor::WeatherColumnSet missing;
    Quelmor::tagWeatherProvenance provenance;
    ASSERT_EQ(admin.GetWeatherOfCity(withProvenance, static_cast<long>(m_city), table.source, missing, provenance), 1);
    EXPECT_NEAR(withProvenance.XjDqy, table.first.summerPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(withProvenance.DjDqy, table.first.winterPressureHpa * 100.0, 1e-6);
    EXPECT_EQ(withProvenance.ID, plain.ID);
  }
}

TEST_P(DuplicateWeatherRows, TheManagerShowsAndHandsTheHostTheFirstRow) {
  for (const TableRows& table : kTables) {
    SCOPED_TRACE(table.label);
    CVODiduvorData data;
    data.DataSource = table.source;
    m_ui.QueueStep([&](CDialog&) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%.2f", table.first.summerPressureHpa * 100.0);
      EXPECT_EQ(m_ui.GridText("夏季大气压(Pa)").Value(), shown);
      EXPECT_TRUE(m_ui.Click(IDOK));
    });
    ASSERT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(m_city), data), 1);
    EXPECT_EQ(data.DataSource, table.source);
    EXPECT_NEAR(data.XjDqy, table.first.summerPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(data.DjDqy, table.first.winterPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(data.JD, table.first.longitude * kDegree, 1e-12);
  }

  // The pressures alone (design-code table).
  long cityId = static_cast<long>(m_city);
  CString name;
  double summer = 0.0, winter = 0.0;
  m_ui.QueueStep([&](CDialog&) { EXPECT_TRUE(m_ui.Click(IDOK)); });
  ASSERT_EQ(Quelmor::ShowWeatherDlgById1(cityId, name, summer, winter), 1);
  EXPECT_NEAR(summer, kTables[0].first.summerPressureHpa * 100.0, 1e-6);
  EXPECT_NEAR(winter, kTables[0].first.winterPressureHpa * 100.0, 1e-6);
  EXPECT_TRUE(m_ui.Errors().empty());
}

TEST_P(DuplicateWeatherRows, TheCInterfaceGivesTheFirstRow) {
  // The C interface opens a connection of its own.
  CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  vdv_catalogue* catalogue = nullptr;
  ASSERT_EQ(vdv_open(Db().Uri().c_str(), &catalogue), VDV_OK) << vdv_message(catalogue);
  for (const TableRows& table : kTables) {
    SCOPED_TRACE(table.label);
    vdv_record record;
    std::memset(&record, 0, sizeof record);
    record.struct_size = sizeof record;
    ASSERT_EQ(vdv_city_by_id(catalogue, m_city, table.source, &record), VDV_OK) << vdv_message(catalogue);
    EXPECT_NEAR(record.XjDqy.value, table.first.summerPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(record.DjDqy.value, table.first.winterPressureHpa * 100.0, 1e-6);
    EXPECT_NEAR(record.JD.value, table.first.longitude * kDegree, 1e-12);
  }
  vdv_close(catalogue);
}

VDV_INSTANTIATE_BACKENDS(DuplicateWeatherRows);

}  // namespace
