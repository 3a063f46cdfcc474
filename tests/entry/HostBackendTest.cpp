// What a host that knows nothing of the window backends sees at the entry points: without a
// backend, one line on standard error and the result of Cancel; with a scenario script, the
// script's call blocks acting in its calls; and the manager's button icons, which the module
// brings and a host may replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "afx/afxbackend.h"
#include "afx/afxdlg.h"
#include "afx/afxheadless.h"
#include "afx/afxmodule.h"
#include "afx/afxresource.h"
#include "driver/UiDriver.h"
#include "entry/ScenarioPlayer.h"
#include "entry/ShowWeatherDlg.h"
#include "res/resource.h"
#include "toolkitpro/IconPushButton.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "support/TempDatabase.h"

namespace {

class HostBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.IsReady());
    const long long china = db_.AddCountry("中国");
    beijing_ = db_.AddCity(db_.AddProvince(china, "北京"), "北京");
    // With every value a load calculation needs, so that OK hands a city over without asking.
    db_.AddWeather(beijing_, {{"XjDqy", 998.6}, {"DjDqy", 1020.4}, {"XjKtSwGqWd", 33.5}, {"DjKtSwGqWd", -9.9},
                              {"DjCnSwGqWd", -7.6}});
    shanghai_ = db_.AddCity(db_.AddProvince(china, "上海"), "上海");
    db_.AddWeather(shanghai_, {{"XjDqy", 1005.3}, {"DjDqy", 1025.1}, {"XjKtSwGqWd", 34.4}, {"DjKtSwGqWd", -2.2},
                               {"DjCnSwGqWd", -0.3}});
    AfxGetHeadlessBackend().Reset();
  }
  void TearDown() override { AfxGetHeadlessBackend().Reset(); }

  vdv_test::TempDatabase db_;
  long long beijing_ = 0, shanghai_ = 0;
};

// No display, no request, no backend made current: nothing opens, each entry point says why in one
// line and returns what Cancel returns, its outputs untouched.
TEST_F(HostBackend, WithoutABackendEachEntryPointWritesOneLineAndReturnsAsCancel) {
  const char* savedUi = std::getenv("VODIDUVOR_UI");
  const std::string restoreUi = savedUi ? savedUi : "";
  unsetenv("VODIDUVOR_UI");
  unsetenv("DISPLAY");
  const char* const line =
      "VODiduvor: the weather manager cannot open: no display: the windows need a graphical session ($DISPLAY is not "
      "set); VODIDUVOR_UI=headless runs without one\n";

  struct Call {
    const char* name;
    int cancelResult;
    std::function<int()> call;
  };
  CVODiduvorData data;
  data.CId = 77;
  long cityId = static_cast<long>(beijing_);
  CString name = "untouched";
  double summer = 1.0, winter = 2.0;
  const Call calls[] = {
      {"ShowWeatherDlgById", 0, [&] { return Quelmor::ShowWeatherDlgById(cityId, data); }},
      {"ShowWeatherDlgByName", 1, [&] { return Quelmor::ShowWeatherDlgByName("中国", "北京", "北京", data); }},
      {"ShowWeatherDlgById1", 0, [&] { return Quelmor::ShowWeatherDlgById1(cityId, name, summer, winter); }},
      {"Quelmor::ShowWeatherDlg", 0, [&] { return Quelmor::ShowWeatherDlg(); }},
      {"ShowWeatherDlg", 0,
       [&] { return ::ShowWeatherDlg(&cityId, &name, &summer, &winter, nullptr, nullptr, nullptr, nullptr, nullptr); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const int result = c.call();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.cancelResult);
    EXPECT_EQ(err, line);
  }
  EXPECT_EQ(data.CId, 77);
  EXPECT_EQ(cityId, beijing_);
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(summer, 1.0);
  EXPECT_EQ(winter, 2.0);
  EXPECT_TRUE(AfxGetHeadlessBackend().Errors().empty()) << "no dialog ran";
  if (savedUi) setenv("VODIDUVOR_UI", restoreUi.c_str(), 1);
}

// The lines after the script's n-th call act in the host's n-th call, whatever that call's
// arguments; lines before the first call and leading answers belong to the first.
TEST_F(HostBackend, AScriptsCallBlocksActInTheHostsCallsInTurn) {
  std::ostringstream reports;
  Quelmor::CScenarioPlayer player(reports);
  std::string error;
  ASSERT_TRUE(player.LoadText("two-calls.txt",
                              "expect title 气象参数管理器\n"
                              "call ShowWeatherDlgById 1\n"
                              "expect selected /中国/北京/北京\n"
                              "select /中国/上海/上海\n"
                              "click 1\n"
                              "call ShowWeatherDlgById 999   # the host's own call takes its place\n"
                              "expect selected /中国/上海/上海\n"
                              "click 2\n",
                              error))
      << error;
  CVODiduvorData first;
  player.BeginCall();
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), first), 1);
  EXPECT_EQ(first.CId, shanghai_);
  EXPECT_EQ(first.CityName, "上海");
  EXPECT_NEAR(first.XjDqy, 100530.0, 1e-6);  // Pa

  CVODiduvorData second;
  player.BeginCall();
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(shanghai_), second), 0) << "cancelled by the script";
  EXPECT_EQ(second.CId, 0);
  EXPECT_EQ(reports.str(), "");
  EXPECT_EQ(player.Calls(), 2u);

  // A third call has no lines: its manager is cancelled at once, and that is said.
  player.BeginCall();
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), second), 0);
  EXPECT_EQ(reports.str(), "VODiduvor: script two-calls.txt: the script has no lines for call 3: its dialogs are cancelled\n");
}

TEST_F(HostBackend, AScriptsFailuresAndRefusalsAreReportedWithTheirLines) {
  std::ostringstream reports;
  Quelmor::CScenarioPlayer player(reports);
  std::string error;
  ASSERT_TRUE(player.LoadText("checks.txt",
                              "expect grid 城市 上海\n"
                              "select /\n"
                              "click 5016\n"
                              "click 4242\n"
                              "select /中国/北京/北京\n",
                              error))
      << error;
  CVODiduvorData data;
  player.BeginCall();
  // The lines run out with the manager open: it is cancelled, as its close box would.
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 0);
  EXPECT_EQ(reports.str(),
            "VODiduvor: script checks.txt, line 1: expect grid 城市: saw \"北京\", expected \"上海\"\n"
            "VODiduvor: script checks.txt, line 3: refused: control 5016 is disabled\n"
            "VODiduvor: script checks.txt, line 4: click: the dialog \"气象参数管理器\" has no control 4242\n");
}

// A database the entry points cannot use: nothing opens on an empty catalogue. The call says why
// on standard error and in an error box (in the module's Chinese), returns as Cancel does and
// leaves the file as it was.
TEST_F(HostBackend, ADatabaseThatCannotBeUsedIsSaidInsteadOfAnEmptyManager) {
  namespace fs = std::filesystem;
  const fs::path folder = db_.Folder();
  const std::string garbage(4096, '\x5a');
  std::ofstream(folder / "corrupt.db", std::ios::binary) << garbage;
  std::ofstream(folder / "notes.db") << "not a database\n";
  fs::create_directory(folder / "a-folder.db");
  struct Case {
    const char* what;
    std::string uri;
    const char* reasonPart;
    const char* reasonInTheBox;  // the module's language
  };
  const Case cases[] = {
      {"a file of other bytes", "sqlite:" + (folder / "corrupt.db").string(), "file is not a database",
       "文件已损坏，或不是数据库文件"},
      {"a text file", "sqlite:" + (folder / "notes.db").string(), "file is not a database", "文件已损坏，或不是数据库文件"},
      {"a folder", "sqlite:" + (folder / "a-folder.db").string(), "folder", "这是一个文件夹，不是数据库文件"},
      {"a file in a missing folder", "sqlite:" + (folder / "missing/weather.db").string(), "folder does not exist",
       "数据库文件所在的文件夹不存在"},
      {"a server that refuses", "postgresql://nobody@127.0.0.1:1/catalogue?connect_timeout=2", "127.0.0.1:1",
       "无法连接数据库服务器"},
  };
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  CHeadlessBackend& ui = AfxGetHeadlessBackend();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(settings->SetConnectionUri(CString(c.uri)));
    const std::string line = "VODiduvor: the weather manager cannot open: cannot use the database " + c.uri + ": ";
    for (const bool byName : {false, true}) {
      SCOPED_TRACE(byName ? "ShowWeatherDlgByName" : "ShowWeatherDlgById");
      ui.Reset();
      ui.QueueStep([&](CDialog&) { ui.Click(IDOK); });  // would confirm the manager, were it to open
      CVODiduvorData data;
      data.CId = 77;
      testing::internal::CaptureStderr();
      const int result = byName ? Quelmor::ShowWeatherDlgByName("中国", "北京", "北京", data)
                                : Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(result, byName ? 1 : 0);
      EXPECT_EQ(data.CId, 77);
      EXPECT_EQ(ui.PendingSteps(), 1u) << "the manager opened";
      EXPECT_EQ(err.rfind(line, 0), 0u) << err;
      EXPECT_NE(err.find(c.reasonPart), std::string::npos) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
      // One language: the module's, with the database and the reason.
      EXPECT_EQ(ui.MessageBoxes()[0].text.str(),
                "气象参数管理器无法打开。数据库 " + c.uri + " 无法使用：" + c.reasonInTheBox + "。");
    }
  }
  // No connection given and no folder for the default file: the reason alone.
  {
    const std::map<std::string, const char*> saved = {{"HOME", std::getenv("HOME")},
                                                      {"XDG_DATA_HOME", std::getenv("XDG_DATA_HOME")},
                                                      {"VODIDUVOR_DB", std::getenv("VODIDUVOR_DB")}};
    std::map<std::string, std::string> restore;
    for (const auto& [name, value] : saved)
      if (value != nullptr) restore[name] = value;
    for (const auto& entry : saved) unsetenv(entry.first.c_str());
    ASSERT_TRUE(settings->SetConnectionUri(""));
    ui.Reset();
    CVODiduvorData data;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VODiduvor: the weather manager cannot open: no folder for the default database: set VODIDUVOR_DB, "
              "XDG_DATA_HOME or HOME\n");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.str(),
              "气象参数管理器无法打开。找不到存放默认数据库的文件夹：请设置 VODIDUVOR_DB、XDG_DATA_HOME 或 HOME。");
    for (const auto& [name, value] : restore) setenv(name.c_str(), value.c_str(), 1);
  }
  std::ifstream corrupt(folder / "corrupt.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(corrupt), {}), garbage) << "the file was changed";
  EXPECT_FALSE(fs::exists(folder / "missing")) << "a folder was made";
  ui.Reset();
  ASSERT_TRUE(settings->SetConnectionUri(CString(db_.Uri())));
}

// A headless request with a script that cannot be read: the entry point says so and cancels.
TEST_F(HostBackend, AScriptThatCannotBeReadIsWhyTheManagerDoesNotOpen) {
  setenv("VODIDUVOR_UI", "headless", 1);
  setenv("VODIDUVOR_UI_SCRIPT", "/nonexistent/vodiduvor.txt", 1);
  CVODiduvorData data;
  testing::internal::CaptureStderr();
  const int result = Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("VODIDUVOR_UI_SCRIPT");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err, "VODiduvor: the weather manager cannot open: the script /nonexistent/vodiduvor.txt cannot be opened\n");
  EXPECT_EQ(data.CId, 0);
}

// A script file is read as vodiduvor run reads it: UTF-8 with or without a byte-order mark (as
// editors on other systems save it), or GB18030; an empty file is a script without lines.
TEST_F(HostBackend, AScriptFileIsReadInTheEncodingsTheCommandReads) {
  namespace fs = std::filesystem;
  struct Case {
    const char* file;
    std::string bytes;
    int result;           // of the entry point
    std::string reports;  // what the player reports; empty: the script ran as written
  };
  const Case cases[] = {
      {"utf8.txt", "select /中国/上海/上海\nclick 1\n", 1, ""},
      {"bom.txt", "\xEF\xBB\xBFselect /中国/上海/上海\r\nclick 1\r\n", 1, ""},
      {"gb18030.txt", "select /\xd6\xd0\xb9\xfa/\xc9\xcf\xba\xa3/\xc9\xcf\xba\xa3\nclick 1\n", 1, ""},
      {"empty.txt", "", 0, "VODiduvor: script empty.txt: the script has no lines for call 1: its dialogs are cancelled\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = fs::path(db_.Folder()) / c.file;
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::ostringstream reports;
    Quelmor::CScenarioPlayer player(reports);
    std::string error;
    ASSERT_TRUE(player.Load(path.string(), error)) << error;
    CVODiduvorData data;
    player.BeginCall();
    EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), c.result);
    if (c.result == 1) {
      EXPECT_EQ(data.CId, shanghai_);
    }
    EXPECT_EQ(reports.str(), c.reports);
  }

  // Neither encoding: refused with the place of the first byte in the way.
  const fs::path binary = fs::path(db_.Folder()) / "binary.txt";
  std::ofstream(binary, std::ios::binary) << "click 1\nselect \xff\xfe\n";
  std::ostringstream reports;
  Quelmor::CScenarioPlayer player(reports);
  std::string error;
  EXPECT_FALSE(player.Load(binary.string(), error));
  EXPECT_EQ(error.rfind("script binary.txt, line 2, column 8: ", 0), 0u) << error;
}

TEST(ScenarioPlayerLoad, AScriptThatIsNotOneIsRefusedWithItsLine) {
  std::ostringstream reports;
  Quelmor::CScenarioPlayer player(reports);
  std::string error;
  EXPECT_FALSE(player.LoadText("bad.txt", "select /中国\nclick five\n", error));
  EXPECT_EQ(error, "script bad.txt, line 2: the control id \"five\" is not a whole number");
  EXPECT_FALSE(player.Load("/nonexistent/script.txt", error));
  EXPECT_EQ(error, "the script /nonexistent/script.txt cannot be opened");
  EXPECT_FALSE(player.Load("/", error));
  EXPECT_EQ(error, "the script / cannot be read");
}

// The module's own icons fill the four buttons; an icon of the same id that the host registers
// under its application instance replaces the module's.
TEST_F(HostBackend, TheModuleBringsTheButtonIconsAndAHostsOwnReplaceThem) {
  const int buttonIds[] = {IDC_BTN_ADD, IDC_BTN_MODIFY, IDC_BTN_DELETE, IDC_BTN_COPY};
  const UINT iconIds[] = {IDI_BTN_ADD, IDI_BTN_MODIFY, IDI_BTN_DELETE, IDI_BTN_COPY};
  // The icons the manager's buttons show, in the order of buttonIds.
  auto shownIcons = [&] {
    std::vector<HICON> icons;
    CUiDriver ui;
    ui.QueueStep([&](CDialog& top) {
      for (int id : buttonIds) {
        auto* button = dynamic_cast<CIconPushButton*>(top.GetDlgItem(id));
        icons.push_back(button != nullptr ? button->GetIconHandle() : nullptr);
      }
      EXPECT_TRUE(ui.Click(IDCANCEL));
    });
    CVODiduvorData data;
    Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data);
    return icons;
  };

  const HINSTANCE moduleIcons = AfxFindResourceHandle(IDI_BTN_ADD, AfxResourceType::Icon);
  ASSERT_NE(moduleIcons, nullptr) << "the module registered no button icons";
  EXPECT_NE(moduleIcons, AfxGetInstanceHandle());
  std::vector<HICON> icons = shownIcons();
  ASSERT_EQ(icons.size(), 4u);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_NE(icons[i], nullptr) << buttonIds[i];
    EXPECT_EQ(icons[i], AfxLoadIcon(moduleIcons, iconIds[i])) << buttonIds[i];
  }

  static const char kIcon[] = "/* XPM */\nstatic const char* i[] = {\"2 2 1 1\", \". c #FF0000\", \"..\", \"..\"};\n";
  const AfxResourceFile files[] = {{"own.xpm", reinterpret_cast<const unsigned char*>(kIcon), sizeof kIcon - 1}};
  CString error;
  ASSERT_TRUE(AfxRegisterResources(AfxGetInstanceHandle(), "host.rc", "1014 ICON \"own.xpm\"\n", files, &error))
      << error.GetString();
  icons = shownIcons();
  ASSERT_EQ(icons.size(), 4u);
  EXPECT_EQ(icons[0], AfxLoadIcon(AfxGetInstanceHandle(), IDI_BTN_ADD)) << "the host's add icon";
  EXPECT_EQ(icons[3], AfxLoadIcon(moduleIcons, IDI_BTN_COPY)) << "the module's copy icon";
  AfxUnregisterResources(AfxGetInstanceHandle());
}

}  // namespace
