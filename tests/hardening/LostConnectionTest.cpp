// A PostgreSQL connection that is lost, or a server that stalls, at each point of what the user
// does in the dialogs: the manager's opening, the editor's save, a province's deletion. The
// connection goes through a loopback proxy of the test's own (support/FaultProxy.h), which drops or
// stalls it at a chosen exchange. Whatever the point, nothing is stored by halves, and the user is
// told once, with the reason.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/UiTestSupport.h"
#include "driver/UiDriver.h"
#include "ostrel/ADODatabase.h"
#include "res/resource.h"
#include "support/FaultProxy.h"
#include "support/TempDatabase.h"
#include "ui/QvUiWeatherChildDlg.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using vdv_test::FaultProxy;
using vdv_test::TempDatabase;

constexpr int kCities = 6;  // in the province that is deleted

// The port of a postgresql://user:password@host:port/… URI (5432 when it names none).
int ServerPort(const std::string& uri) {
  const std::size_t hostStart = uri.find('@') == std::string::npos ? uri.find("://") + 3 : uri.find('@') + 1;
  const std::size_t hostEnd = uri.find_first_of("/?", hostStart);
  const std::string host = uri.substr(hostStart, hostEnd - hostStart);
  const std::size_t colon = host.rfind(':');
  return colon == std::string::npos ? 5432 : std::stoi(host.substr(colon + 1));
}

std::string BoxTexts(const std::vector<MessageBoxRecord>& boxes) {
  std::string text;
  for (const MessageBoxRecord& box : boxes) text += "  \"" + std::string(box.text.GetString()) + "\"\n";
  return text;
}

class LostConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TempDatabase::PostgresServerUri().empty()) GTEST_SKIP() << "VDV_TEST_PG_URI is not set (scripts/test sets it)";
    m_proxy = std::make_unique<FaultProxy>("127.0.0.1", ServerPort(TempDatabase::PostgresServerUri()));
    ASSERT_TRUE(m_proxy->IsListening());
    m_icons = std::make_unique<ui_test::HostIcons>();
    ASSERT_TRUE(m_icons->Registered());
    ui.Backend().Reset();
  }
  void TearDown() override {
    ui.Backend().Reset();
    m_database.reset();
    m_icons.reset();
    m_proxy.reset();
  }

  // A fresh catalogue: 中国/北京/北京 and 中国/广东 with kCities cities, each with a design-code row.
  void Seed() {
    m_database.reset();
    m_proxy->Disarm();
    m_proxy->Heal();
    m_database = std::make_unique<TempDatabase>(vdv_test::Backend::PostgreSQL);
    ASSERT_TRUE(m_database->IsReady());
    const long long china = Db().AddCountry("中国");
    m_beijing = Db().AddCity(Db().AddProvince(china, "北京"), "北京");
    Db().AddWeather(m_beijing, {{"DjDqy", 1020.4}, {"XjKtSwGqWd", 33.5}});
    m_guangdong = Db().AddProvince(china, "广东");
    for (int k = 0; k < kCities; ++k) Db().AddWeather(Db().AddCity(m_guangdong, "城" + std::to_string(k)), {{"DjDqy", 1000.0 + k}});
    Connect();
  }
  // The settings' connection, through the proxy.
  void Connect(const std::string& parameters = "") {
    std::string uri = m_proxy->Through(Db().Uri());
    if (!parameters.empty()) uri += (uri.find('?') == std::string::npos ? "?" : "&") + parameters;
    CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString(uri));
  }

  TempDatabase& Db() { return *m_database; }
  long long GuangdongCities() { return Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(m_guangdong)); }
  long long WeatherRows() { return Db().Count(TempDatabase::WeatherTable()); }

  // The boxes after the first n (the questions), for the checks below.
  std::vector<MessageBoxRecord> BoxesAfter(std::size_t n) const {
    const auto& boxes = ui.MessageBoxes();
    return {boxes.begin() + static_cast<std::ptrdiff_t>(std::min(n, boxes.size())), boxes.end()};
  }

  // One box, an error, that says what was not done and why: the connection to the server.
  static void ExpectToldOnceWithTheReason(const std::vector<MessageBoxRecord>& boxes, const std::string& first) {
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes);
    const std::string text = boxes[0].text.GetString();
    EXPECT_EQ(text.rfind(first, 0), 0u) << text;
    EXPECT_NE(text.find("与数据库服务器的连接已断开"), std::string::npos) << text;
    EXPECT_EQ(text.find("the database is not open"), std::string::npos) << "the loss itself: " << text;
    EXPECT_NE(text.find("127.0.0.1:"), std::string::npos) << "the server is named: " << text;
    EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error) << text;
  }

  std::unique_ptr<FaultProxy> m_proxy;
  std::unique_ptr<ui_test::HostIcons> m_icons;
  std::unique_ptr<TempDatabase> m_database;
  CUiDriver ui;
  long long m_beijing = 0, m_guangdong = 0;
};

// The exchanges the points below are taken from: those of a run without a fault, the first
// ones, the last ones (the commit and the refresh after it) and some between.
std::vector<long> PointsOf(long exchanges) {
  std::vector<long> points;
  for (long at = 1; at <= exchanges + 2; ++at)
    if (at <= 6 || at >= exchanges - 6 || at % 7 == 0) points.push_back(at);
  return points;
}

// The connection drops at exchange after exchange of the deletion of a province, from its first to
// past its commit: one box each time, and the province is there whole or gone whole.
TEST_F(LostConnectionTest, AProvinceDeletionLostAtAnyExchangeTellsOnceAndDeletesNothing) {
  // A run without a fault counts the deletion's exchanges (its refresh of the tree included).
  long exchanges = 0;
  {
    Seed();
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
      const long before = m_proxy->Exchanges();
      ui.Click(IDC_BTN_DELETE);
      exchanges = m_proxy->Exchanges() - before;
      ui.Click(IDCANCEL);
    });
    ui.QueueAnswer(IDOK);
    dlg.DoModal();
    ASSERT_EQ(GuangdongCities(), 0) << BoxTexts(ui.MessageBoxes());
  }
  ASSERT_GT(exchanges, 4);
  bool deletedWhole = false;
  for (long at : PointsOf(exchanges)) {
    SCOPED_TRACE("the connection drops at exchange " + std::to_string(at) + " of " + std::to_string(exchanges));
    Seed();
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
      m_proxy->Arm(FaultProxy::Fault::Drop, at);
      ui.Click(IDC_BTN_DELETE);
      ui.Click(IDCANCEL);
    });
    ui.QueueAnswer(IDOK);
    dlg.DoModal();
    ASSERT_GE(ui.MessageBoxes().size(), 1u);
    const std::vector<MessageBoxRecord> told = BoxesAfter(1);  // after the question
    if (!told.empty() && told.back().text == "删除成功！") {
      // Past the deletion's last exchange: it went through. A loss in the tree's refresh after it
      // (which comes before the success is told) is told once, with the reason.
      if (m_proxy->Struck()) ExpectToldOnceWithTheReason({told.begin(), told.end() - 1}, "读取数据库时出错！");
      else EXPECT_EQ(told.size(), 1u) << BoxTexts(told);
      EXPECT_EQ(GuangdongCities(), 0);
      deletedWhole = !m_proxy->Struck();
      continue;
    }
    ASSERT_TRUE(m_proxy->Struck()) << BoxTexts(told);
    // Lost under the commit itself, the deletion may have been stored: the user is told that
    // it is not known, and it is there whole or gone whole.
    const bool underTheCommit =
        told.size() == 1 && std::string(told[0].text.GetString()).rfind("数据库连接在提交删除时中断，无法确定是否已删除！", 0) == 0;
    if (underTheCommit) {
      ExpectToldOnceWithTheReason(told, "数据库连接在提交删除时中断，无法确定是否已删除！");
      const bool gone = GuangdongCities() == 0;
      EXPECT_EQ(WeatherRows(), gone ? 1 : kCities + 1);
      EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), gone ? 1 : 2);
      continue;
    }
    ExpectToldOnceWithTheReason(told, "数据库操作中断，未删除任何数据！");
    EXPECT_EQ(GuangdongCities(), kCities);
    EXPECT_EQ(WeatherRows(), kCities + 1);
    EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), 2);
    EXPECT_EQ(Db().Count("Recycle"), 0);
  }
  EXPECT_TRUE(deletedWhole) << "the deletion never got through";
}

// The manager opens on a connection lost at each exchange of its opening: the tree and the grid
// show what was read, and the user is told once, with the reason (not an empty manager without a
// word).
TEST_F(LostConnectionTest, AManagerOpenedOnALostConnectionSaysSoOnce) {
  long exchanges = 0;
  {
    Seed();
    const long before = m_proxy->Exchanges();
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) {
      exchanges = m_proxy->Exchanges() - before;
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_TRUE(ui.MessageBoxes().empty()) << BoxTexts(ui.MessageBoxes());
  }
  ASSERT_GT(exchanges, 0);
  for (long at = 1; at <= exchanges; ++at) {
    SCOPED_TRACE("the connection drops at exchange " + std::to_string(at) + " of " + std::to_string(exchanges));
    Seed();
    ui.Backend().Reset();
    m_proxy->Arm(FaultProxy::Fault::Drop, at);
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
    dlg.DoModal();
    EXPECT_TRUE(m_proxy->Struck());
    ExpectToldOnceWithTheReason(ui.MessageBoxes(), "读取数据库时出错！");
  }
}

// After a loss the store is not tried again for a moment: a manager opened again at once fails at
// once and says so again (a new window, a new answer); once the server is back and the moment
// has passed, the next opening connects anew and shows the catalogue.
TEST_F(LostConnectionTest, AManagerOpenedAgainAfterALossSaysSoAgainThenConnectsAnew) {
  using Clock = std::chrono::steady_clock;
  Seed();
  m_proxy->Arm(FaultProxy::Fault::Drop, 1);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "the opening the connection is lost in" : "the opening after it");
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg dlg;
    const Clock::time_point start = Clock::now();
    ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
    dlg.DoModal();
    ExpectToldOnceWithTheReason(ui.MessageBoxes(), "读取数据库时出错！");
    if (opening == 1) {
      EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5) << "not tried again";
    }
  }
  m_proxy->Heal();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  ui.Backend().Reset();
  CQvUiWeatherManagerDlg dlg;
  std::vector<CString> countries;
  ui.QueueStep([&](CDialog&) {
    countries = ui.TreeChildren("/").Value();
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_TRUE(ui.MessageBoxes().empty()) << BoxTexts(ui.MessageBoxes());
  EXPECT_EQ(countries, std::vector<CString>{"中国"});
}

// The editor's save (a rename of 北京 and a value typed, which marks its row a user's) on a connection lost at
// each of its exchanges: the name and the mark are stored together or not at all, the editor
// stays open with what was typed, and the user is told once, with the reason.
TEST_F(LostConnectionTest, AnEditorsSaveLostAtAnyExchangeStoresAllOrNothingAndTellsOnce) {
  const auto save = [&](long at, long* exchanges) {
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
      ui.Click(IDC_BTN_MODIFY);
      ui.Click(IDCANCEL);
    });
    ui.QueueStep([&](CDialog&) {  // the editor
      ASSERT_TRUE(ui.SetGridValue("城市", "北京市"));
      ASSERT_TRUE(ui.SetGridValue("夏季参数/室外平均风速(m/s)", "3.25"));
      const long before = m_proxy->Exchanges();
      if (at > 0) m_proxy->Arm(FaultProxy::Fault::Drop, at);
      ui.Click(IDOK);
      if (exchanges) *exchanges = m_proxy->Exchanges() - before;
      if (!ui.MessageBoxes().empty()) ui.Click(IDCANCEL);  // still open after a failure
    });
    dlg.DoModal();
  };
  long exchanges = 0;
  Seed();
  save(0, &exchanges);
  ASSERT_EQ(Db().Text("select Name from " + TempDatabase::CityTable() + " where Id=" + std::to_string(m_beijing)),
            "北京市");
  ASSERT_GT(exchanges, 1);
  ASSERT_EQ(Db().Count("WeatherProvenance", "CId=" + std::to_string(m_beijing) + " and Changed=1"), 1);
  for (long at = 1; at <= exchanges; ++at) {
    SCOPED_TRACE("the connection drops at exchange " + std::to_string(at) + " of " + std::to_string(exchanges));
    Seed();
    save(at, nullptr);
    EXPECT_TRUE(m_proxy->Struck());
    const auto name = Db().Text("select Name from " + TempDatabase::CityTable() + " where Id=" + std::to_string(m_beijing));
    const long long marked = Db().Count("WeatherProvenance", "CId=" + std::to_string(m_beijing) + " and Changed=1");
    const bool stored = name == std::optional<std::string>("北京市");
    EXPECT_EQ(marked, stored ? 1 : 0) << "stored by halves";
    const auto& boxes = ui.MessageBoxes();
    const bool unknown = boxes.size() == 1 && std::string(boxes[0].text.GetString()).rfind("数据库连接在保存时中断", 0) == 0;
    if (!unknown) {
      EXPECT_FALSE(stored) << "told as not saved, but it was";
    }
    ExpectToldOnceWithTheReason(boxes, unknown ? "数据库连接在保存时中断，无法确定是否已保存！" : "操作数据库时出错！");
  }
}

// A server that stops answering (statement_timeout=1) while the manager opens or while the editor
// saves: the user is told once that it did not answer in time, within the limit and a second or
// two, however many reads would follow.
TEST_F(LostConnectionTest, AStalledServerIsToldOnceWithinTheStatementTimeOut) {
  using Clock = std::chrono::steady_clock;
  for (long at : {1L, 2L}) {
    SCOPED_TRACE("the manager's opening stalls at exchange " + std::to_string(at));
    Seed();
    Connect("statement_timeout=1");
    ui.Backend().Reset();
    m_proxy->Arm(FaultProxy::Fault::Stall, at);
    CQvUiWeatherManagerDlg dlg;
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    ui.QueueStep([&](CDialog&) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(m_proxy->Struck());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << BoxTexts(ui.MessageBoxes());
    const std::string text = ui.MessageBoxes()[0].text.GetString();
    EXPECT_EQ(text.rfind("读取数据库时出错！\r\n原因：数据库服务器没有在限定的时间内应答", 0), 0u) << text;
    EXPECT_NE(text.find("within 1 s (statement_timeout)"), std::string::npos) << text;
    EXPECT_LT(seconds, 1.0 + 2.5) << "the limit is 1 s";
  }
  {
    SCOPED_TRACE("the editor's save stalls");
    Seed();
    Connect("statement_timeout=1");
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg dlg;
    double seconds = 0;
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
      ui.Click(IDC_BTN_MODIFY);
      ui.Click(IDCANCEL);
    });
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("城市", "北京市"));
      m_proxy->Arm(FaultProxy::Fault::Stall, 2);
      const Clock::time_point start = Clock::now();
      ui.Click(IDOK);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_GE(ui.MessageBoxes().size(), 1u);
    ExpectToldOnceWithTheReason(ui.MessageBoxes(), "操作数据库时出错！");
    EXPECT_LT(seconds, 1.0 + 2.5) << "the limit is 1 s";
    m_proxy->Heal();
    EXPECT_EQ(Db().Text("select Name from " + TempDatabase::CityTable() + " where Id=" + std::to_string(m_beijing)),
              std::optional<std::string>("北京"));
  }
}

}  // namespace
