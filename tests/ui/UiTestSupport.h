#pragma once
// Shared by the dialog tests: a fresh SQLite file per test, the button icons a host supplies, a
// small catalogue, and reads of the tables through the test's own connection.
//
// The dialogs run modally under the headless backend; a test queues the user's steps for the
// dialog on top (nested dialogs take the following steps) and the answers to message boxes, then
// calls DoModal.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "afx/afxwin.h"
#include "driver/UiDriver.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "support/TempDatabase.h"

namespace ui_test {

// Ids of the catalogue that SeedCatalogue() stores.
struct Catalogue {
  long long china = 0;
  long long usa = 0;
  long long beijingProvince = 0;
  long long guangdong = 0;
  long long newYorkState = 0;
  long long beijing = 0;    // 中国/北京/北京
  long long guangzhou = 0;  // 中国/广东/广州
  long long shenzhen = 0;   // 中国/广东/深圳
  long long newYork = 0;    // 美国/纽约州/纽约
};

// A design-code row of Beijing in table units (hPa, percent), every column of the grid set.
std::map<std::string, double> BeijingColumns();

// The button icons 1013 to 1016 of the manager, as the host program supplies them (registered
// under the application's instance while the object lives).
class HostIcons {
 public:
  HostIcons();
  ~HostIcons();
  HostIcons(const HostIcons&) = delete;
  HostIcons& operator=(const HostIcons&) = delete;
  bool Registered() const { return m_bRegistered; }
  const CString& Error() const { return m_strError; }

 private:
  bool m_bRegistered = false;
  CString m_strError;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  vdv_test::TempDatabase& Db() { return *m_database; }

  // 中国 (北京: 北京; 广东: 广州, 深圳), 美国 (纽约州: 纽约). Beijing has a design-code row
  // (BeijingColumns) and a handbook row with other values; Guangzhou a design-code row only;
  // New York a design-code row with JD -74.0 (west) and WD 40.71; Shenzhen no row.
  Catalogue SeedCatalogue();

  // Records as an entry point hands them in: read by id.
  static CQVCountry Country(long long id);
  static CQVProvince Province(long long id);
  static CQVCity City(long long id);

  // Raw reads.
  long long CityId(long long provinceId, const std::string& name);
  long long WeatherRows(long long cityId, bool handbook = false);
  double WeatherValue(long long cityId, const std::string& column, bool handbook = false);

  // The script ran without refused actions or leftover steps.
  void ExpectCleanScript();
  // The message boxes shown so far, as "text" lines, for failure output.
  std::string Boxes() const;

  CUiDriver ui;

 private:
  std::unique_ptr<vdv_test::TempDatabase> m_database;
  std::unique_ptr<HostIcons> m_icons;
};

}  // namespace ui_test
