// Opening the manager on a shared PostgreSQL catalogue: after the login, the catalogue's schema,
// the chosen city's rows, the three levels of the tree and the city's weather row take at most
// five exchanges with the server, and every statement that reaches it is in the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "ostrel/StatementTrace.h"
#include "support/TempDatabase.h"

namespace {

TEST(ManagerRoundTrips, OpeningTheManagerTakesAtMostFiveRoundTrips) {
  if (vdv_test::TempDatabase::PostgresServerUri().empty())
    GTEST_SKIP() << "VDV_TEST_PG_URI is not set (scripts/test starts a server)";
  vdv_test::TempDatabase db(vdv_test::Backend::PostgreSQL);
  ASSERT_TRUE(db.IsReady());
  const long long china = db.AddCountry("中国");
  const long long beijing = db.AddCity(db.AddProvince(china, "北京"), "北京");
  // With the values a load calculation needs, so that OK hands it over without a question.
  db.AddWeather(beijing, {{"XjDqy", 998.6}, {"DjDqy", 1020.4}, {"XjKtSwGqWd", 33.5}, {"DjKtSwGqWd", -9.9}, {"DjCnSwGqWd", -7.6}});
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
  EXPECT_LE(trips, 5) << shown;
  // Queries that share an exchange are still traced one by one.
  auto traced = [&](const std::string& start) {
    return std::count_if(statements.begin(), statements.end(),
                         [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(traced("select * from City where ID=?"), 1) << shown;
  EXPECT_EQ(traced("select * from Province where ID=("), 1) << shown;
  EXPECT_EQ(traced("select * from Country where ID=("), 1) << shown;
  EXPECT_EQ(traced("select Id,Name from Country"), 1) << shown;
  EXPECT_EQ(traced("select Id,CId,Name from Province"), 1) << shown;
  EXPECT_EQ(traced("select Id,PId,Name from City"), 1) << shown;
  // The city's weather row, with where it comes from.
  EXPECT_GE(traced("select w.*, p.ID as vdv_origin_id,"), 1) << shown;
  EXPECT_LT(trips, static_cast<long long>(statements.size())) << shown;
  RecordProperty("round_trips", std::to_string(trips));
  std::printf("opening the manager: %lld round trips after the login, %zu statements\n", trips, statements.size());
}

}  // namespace
