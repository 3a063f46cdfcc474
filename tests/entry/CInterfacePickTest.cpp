// The C interface's picker on the headless backend, acted on by the scripted user: the city the
// user chose comes back with the flags of the row shown, Cancel leaves the record alone, and a
// call off the main thread (the C++ entry points' too) or without any backend opens nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "entry/vodiduvor.h"
#include "res/resource.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDatabase.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // radians

using vdv_test::ScopedEnvironment;

// Beijing with a row in both tables, Shanghai in the design-code table, Guangzhou without a row.
// The rows hold the values a load calculation needs, so that OK hands a city over without asking.
class CPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db.IsReady());
    const long long china = m_db.AddCountry("中国");
    m_beijing = m_db.AddCity(m_db.AddProvince(china, "北京"), "北京");
    m_db.AddWeather(m_beijing, {{"JD", 116.41}, {"WD", 39.90}, {"XjDqy", 998.6}, {"DjKtSwXdSd", 45}, {"DistrictCode", 3},
                                {"DjDqy", 1020.4}, {"XjKtSwGqWd", 33.5}, {"DjKtSwGqWd", -9.9}, {"DjCnSwGqWd", -7.6}});
    m_db.AddWeather(m_beijing, {{"JD", 116.5}, {"WD", 39.8}, {"XjDqy", 1000.0}, {"DjDqy", 1021.7}, {"XjKtSwGqWd", 33.2},
                                {"DjKtSwGqWd", -9.8}, {"DjCnSwGqWd", -7.6}},
                    true);
    m_shanghai = m_db.AddCity(m_db.AddProvince(china, "上海"), "上海");
    m_db.AddWeather(m_shanghai, {{"JD", 121.47}, {"WD", 31.23}, {"XjDqy", 1005.3}, {"XjSwPjFs", 3.1}, {"DjDqy", 1025.1},
                                 {"XjKtSwGqWd", 34.4}, {"DjKtSwGqWd", -2.2}, {"DjCnSwGqWd", -0.3}});
    m_guangzhou = m_db.AddCity(m_db.AddProvince(china, "广东"), "广州");
    ASSERT_EQ(vdv_open(m_db.Uri().c_str(), &m_catalogue), VDV_OK) << vdv_message(m_catalogue);
    m_ui.Backend().Reset();
    std::memset(&m_record, 0, sizeof m_record);
    m_record.struct_size = sizeof m_record;
  }
  void TearDown() override {
    vdv_close(m_catalogue);
    EXPECT_EQ(m_ui.Backend().PendingSteps(), 0u) << "steps left over";
    m_ui.Backend().Reset();
  }

  void Step(std::function<void()> action) { m_ui.QueueStep([action](CDialog&) { action(); }); }
  std::string Message() const { return vdv_message(m_catalogue); }

  vdv_test::TempDatabase m_db;
  CUiDriver m_ui;
  vdv_catalogue* m_catalogue = nullptr;
  vdv_record m_record;
  long long m_beijing = 0, m_shanghai = 0, m_guangzhou = 0;
};

TEST_F(CPicker, TheChosenCityComesBackWithTheFlagsOfItsRow) {
  Step([&] {
    EXPECT_EQ(m_ui.SelectedTreePath().Value(), "中国/北京/北京");
    EXPECT_TRUE(m_ui.SelectTreePath("中国/上海/上海"));
    EXPECT_TRUE(m_ui.Click(IDOK));
  });
  ASSERT_EQ(vdv_pick(m_catalogue, m_beijing, VDV_SOURCE_DESIGN_CODE, 0, &m_record), VDV_OK) << Message();
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(m_record.CId, m_shanghai);
  EXPECT_STREQ(m_record.CountryName, "中国");
  EXPECT_STREQ(m_record.ProvinceName, "上海");
  EXPECT_STREQ(m_record.CityName, "上海");
  EXPECT_EQ(m_record.DataSource, VDV_SOURCE_DESIGN_CODE);
  EXPECT_EQ(m_record.has_row, 1);
  EXPECT_NEAR(m_record.XjDqy.value, 100530.0, 1e-6);
  EXPECT_EQ(m_record.XjDqy.has_value, 1);
  EXPECT_NEAR(m_record.JD.value, 121.47 * kDegree, 1e-12);
  EXPECT_NEAR(m_record.XjSwPjFs.value, 3.1, 1e-12);
  EXPECT_EQ(m_record.XjSwPjFs.has_value, 1);
  EXPECT_EQ(m_record.DjSwPjFs.has_value, 0);
  EXPECT_EQ(m_record.DjKtSwXdSd.has_value, 0);
  EXPECT_EQ(m_record.DistrictCode.has_value, 0);
  EXPECT_EQ(m_record.DistrictCode.value, 1.0);
}

TEST_F(CPicker, TheTableShownLastGivesTheValuesAndTheirFlags) {
  Step([&] {
    EXPECT_TRUE(m_ui.Click(IDC_RAD_TWO));
    EXPECT_TRUE(m_ui.Click(IDOK));
  });
  ASSERT_EQ(vdv_pick_by_names(m_catalogue, "中国", "北京", "北京", VDV_SOURCE_DESIGN_CODE, 0, &m_record), VDV_OK)
      << Message();
  EXPECT_EQ(m_record.CId, m_beijing);
  EXPECT_EQ(m_record.DataSource, VDV_SOURCE_HANDBOOK);
  EXPECT_NEAR(m_record.XjDqy.value, 100000.0, 1e-6);
  EXPECT_EQ(m_record.XjDqy.has_value, 1);
  // The design-code row has these; the handbook row does not.
  EXPECT_EQ(m_record.DjKtSwXdSd.has_value, 0);
  EXPECT_EQ(m_record.DistrictCode.has_value, 0);
}

TEST_F(CPicker, ACityWithoutARowComesBackWithEveryValueMissing) {
  Step([&] {
    EXPECT_TRUE(m_ui.SelectTreePath("中国/广东/广州"));
    m_ui.QueueAnswer(IDOK);  // OK asks before it hands over a city without the load values
    EXPECT_TRUE(m_ui.Click(IDOK));
  });
  ASSERT_EQ(vdv_pick(m_catalogue, m_beijing, VDV_SOURCE_DESIGN_CODE, 0, &m_record), VDV_OK) << Message();
  ASSERT_FALSE(m_ui.MessageBoxes().empty());
  EXPECT_GE(m_ui.MessageBoxes().back().text.Find("缺少负荷计算所需的以下数值"), 0);
  EXPECT_EQ(m_record.CId, m_guangzhou);
  EXPECT_EQ(m_record.has_row, 0);
  for (const vdv_value* value = &m_record.JD; value <= &m_record.DBMZLYPJWD; ++value) EXPECT_EQ(value->has_value, 0);
}

TEST_F(CPicker, CancelLeavesTheRecordAsItWas) {
  Step([&] { EXPECT_TRUE(m_ui.Click(IDCANCEL)); });
  std::memset(&m_record.JD, 0x5A, sizeof(vdv_value) * 32);
  const vdv_record before = m_record;
  EXPECT_EQ(vdv_pick(m_catalogue, m_beijing, VDV_SOURCE_DESIGN_CODE, 0, &m_record), VDV_CANCELLED);
  EXPECT_EQ(Message(), "the user closed the weather manager without a city");
  EXPECT_EQ(std::memcmp(&before, &m_record, sizeof before), 0);
}

TEST_F(CPicker, ArgumentsAreCheckedBeforeAnyWindowOpens) {
  m_record.struct_size = 8;
  EXPECT_EQ(vdv_pick(m_catalogue, m_beijing, 0, 0, &m_record), VDV_INVALID_ARGUMENT);
  EXPECT_EQ(vdv_pick(m_catalogue, m_beijing, 0, 0, nullptr), VDV_INVALID_ARGUMENT);
  m_record.struct_size = sizeof m_record;
  EXPECT_EQ(vdv_pick_by_names(m_catalogue, "中国", "北京", "北京", 3, 0, &m_record), VDV_INVALID_ARGUMENT);
  EXPECT_EQ(Message().rfind("the data source 3 is neither", 0), 0u) << Message();
}

TEST_F(CPicker, OffTheMainThreadNothingOpensAndTheCallSaysWhy) {
  vdv_status status = VDV_OK;
  std::string message;
  std::thread([&] {
    status = vdv_pick(m_catalogue, m_beijing, 0, 0, &m_record);
    message = vdv_message(m_catalogue);
  }).join();
  EXPECT_EQ(status, VDV_WRONG_THREAD);
  EXPECT_EQ(message, "called from a thread other than the program's main thread: windows open only on the main thread");
  EXPECT_TRUE(m_ui.Backend().MessageBoxes().empty());

  // The C++ entry points refuse as they do without a window: as Cancel, with one line.
  CVODiduvorData data;
  int result = -1;
  testing::internal::CaptureStderr();
  std::thread([&] { result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data); }).join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "VODiduvor: the weather manager cannot open: called from a thread other than the program's main thread: "
            "windows open only on the main thread\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(data.CId, 0);
}

TEST_F(CPicker, WithoutADisplayOrARequestNothingOpens) {
  ScopedEnvironment noUi("VODIDUVOR_UI", std::nullopt);
  ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
  EXPECT_EQ(vdv_pick(m_catalogue, m_beijing, 0, 0, &m_record), VDV_NO_WINDOW);
  EXPECT_EQ(Message().rfind("the weather manager cannot open: no display", 0), 0u) << Message();
}

TEST_F(CPicker, WhileTheManagerIsOpenAnotherThreadsCallIsBusyNotInterleaved) {
  vdv_catalogue* other = nullptr;
  ASSERT_EQ(vdv_open(m_db.Uri().c_str(), &other), VDV_OK);
  vdv_status status = VDV_OK;
  std::string message;
  Step([&] {
    std::thread([&] {
      int32_t count = 0;
      status = vdv_countries(other, &count);
      message = vdv_message(other);
    }).join();
    EXPECT_TRUE(m_ui.Click(IDOK));
  });
  EXPECT_EQ(vdv_pick(m_catalogue, m_beijing, 0, 0, &m_record), VDV_OK) << Message();
  EXPECT_EQ(status, VDV_BUSY);
  EXPECT_EQ(message, "another call into the module is still running");
  int32_t count = 0;
  EXPECT_EQ(vdv_countries(other, &count), VDV_OK);
  vdv_close(other);
}

}  // namespace
