// Opening the manager on a shared PostgreSQL catalogue: after the login, every exchange with the
// server is one statement of the trace, the catalogue's schema included, so that the trace's
// count of statements is the count of round trips a user waits for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "ostrel/StatementTrace.h"
#include "support/TempDatabase.h"

namespace {

TEST(ManagerRoundTrips, OpeningTheManagerTakesOneRoundTripPerStatement) {
  if (vdv_test::TempDatabase::PostgresServerUri().empty())
    GTEST_SKIP() << "VDV_TEST_PG_URI is not set (scripts/test starts a server)";
  vdv_test::TempDatabase db(vdv_test::Backend::PostgreSQL);
  ASSERT_TRUE(db.IsReady());
  const long long china = db.AddCountry("中国");
  const long long beijing = db.AddCity(db.AddProvince(china, "北京"), "北京");
  db.AddWeather(beijing, {{"XjDqy", 998.6}, {"DjDqy", 1020.4}});
  db.AddCity(db.AddProvince(china, "广东"), "广州");

  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->CloseDatabase();
  std::vector<std::string> statements;
  Ostrel::SetStatementObserver([&](std::string_view sql) { statements.emplace_back(sql); });
  CUiDriver ui;
  ui.Backend().Reset();
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/北京/北京");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "99860.00");
    ui.Click(IDOK);
  });
  CVODiduvorData data;
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing), data), 1);
  Ostrel::SetStatementObserver({});
  ui.Backend().Reset();

  std::string shown;
  for (const std::string& s : statements) shown += s + "\n";
  const long long trips = settings->GetUserDatabase()->GetRoundTripCount();
  EXPECT_EQ(trips, static_cast<long long>(statements.size())) << shown;
  RecordProperty("round_trips", std::to_string(trips));
  std::printf("opening the manager: %lld round trips after the login, %zu statements\n", trips, statements.size());
}

}  // namespace
