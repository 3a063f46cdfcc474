// The weather manager as the user sees it: start-up, the tree and its selection, which commands
// each level offers, the data source, the grid's city row, OK with and without a host record.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "UiTestSupport.h"
#include "afx/afxinput.h"
#include "afx/afxtooltip.h"
#include "ostrel/StatementTrace.h"
#include "res/resource.h"
#include "toolkitpro/IconPushButton.h"
#include "toolkitpro/PropertyGrid.h"
#include "ui/QvUiWeatherChildDlg.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/CtrlMenumGlobalSetting.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using ui_test::DialogTest;

class WeatherManagerDlgTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    c = SeedCatalogue();
  }

  // A dialog on a city, as an entry point hands it in (names only).
  static void Locate(CQvUiWeatherManagerDlg& dlg, const char* country, const char* province, const char* city) {
    dlg.m_country.Name = country;
    dlg.m_province.Name = province;
    dlg.m_city.Name = city;
  }

  bool Enabled(int id) const {
    auto state = ui.ReadControl(id);
    return state && state->enabled;
  }

  ui_test::Catalogue c;
};

TEST_F(WeatherManagerDlgTest, TheMenuSettingsAreTheWeatherItemsForTheDialogsLifetime) {
  CCtrlMenumGlobalSetting& menus = GetCtrlMenumGlobalSetting();
  ASSERT_EQ(menus.GetAttachedName(), CCtrlMenumGlobalSetting::kDefaultSetName);
  {
    CQvUiWeatherManagerDlg dlg;
    EXPECT_EQ(menus.GetAttachedName(), "气象参数");
    ASSERT_GE(menus.GetBSListMenuAry()->GetSize(), 4);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
      CString reason;
      auto* tree = DYNAMIC_DOWNCAST(CMutiTreeCtrl, ui.FindTree(IDC_TREE_CITY, &reason));
      ASSERT_NE(tree, nullptr) << reason.GetString();
      EXPECT_EQ(tree->GetMenItemAry(), menus.GetBSListMenuAry());
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(menus.GetAttachedName(), "气象参数") << "until the dialog is destroyed";
  }
  EXPECT_EQ(menus.GetAttachedName(), CCtrlMenumGlobalSetting::kDefaultSetName);
  ExpectCleanScript();
}

TEST(WeatherDialogClassesTest, BothDialogsCarryRunTimeClassInformationBasedOnCDialog) {
  for (const CRuntimeClass* cls : {RUNTIME_CLASS(CQvUiWeatherManagerDlg), RUNTIME_CLASS(CQvUiWeatherChildDlg)}) {
    EXPECT_EQ(cls->GetBaseClass(), RUNTIME_CLASS(CDialog)) << cls->m_lpszClassName;
  }
  EXPECT_STREQ(RUNTIME_CLASS(CQvUiWeatherManagerDlg)->m_lpszClassName, "CQvUiWeatherManagerDlg");
  EXPECT_STREQ(RUNTIME_CLASS(CQvUiWeatherChildDlg)->m_lpszClassName, "CQvUiWeatherChildDlg");
  CQvUiWeatherChildDlg editor;
  CWnd* asWindow = &editor;
  EXPECT_TRUE(asWindow->IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_FALSE(asWindow->IsKindOf(RUNTIME_CLASS(CQvUiWeatherManagerDlg)));
  EXPECT_EQ(editor.m_bChanged, 0);
}

TEST_F(WeatherManagerDlgTest, StartUpSetsIconsToolTipsTreeAndTheDataSourceRadio) {
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "北京", "北京");
  dlg.m_nDataSource = 1;
  ui.QueueStep([&](CDialog& top) {
    EXPECT_EQ(ui.TopDialogTitle(), "气象参数管理器");
    EXPECT_NE(top.GetIcon(FALSE), nullptr) << "the module's icon 5125 as the small icon";
    EXPECT_EQ(AfxGetIconFromHandle(top.GetIcon(FALSE)), AfxGetIconResource(AfxFindResourceHandle(IDI_WEATHER, AfxResourceType::Icon), IDI_WEATHER));

    struct Button {
      int id;
      UINT icon;
      const char* tip;
    };
    const Button buttons[] = {{IDC_BTN_ADD, 1014, "添加"},
                              {IDC_BTN_MODIFY, 1015, "修改"},
                              {IDC_BTN_DELETE, 1013, "删除"},
                              {IDC_BTN_COPY, 1016, "复制"}};
    for (const Button& button : buttons) {
      SCOPED_TRACE(button.tip);
      auto state = ui.ReadIconButton(button.id);
      ASSERT_TRUE(state) << state.Reason().GetString();
      EXPECT_EQ(state.Value().iconId, button.icon);
      EXPECT_EQ(state.Value().iconWidth, 16);
      EXPECT_EQ(state.Value().iconHeight, 16);
      EXPECT_EQ(state.Value().xButtonStyle, 2u);
      EXPECT_EQ(ui.ToolTipText(button.id).Value(), button.tip);
    }
    ASSERT_TRUE(ui.HoverControl(IDC_BTN_COPY));
    EXPECT_EQ(ui.ShownToolTip().Value(), "复制");
    CToolTipCtrl* tips = ui.FindToolTip();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetDelayTime(TTDT_AUTOPOP), 10000);
    EXPECT_EQ(tips->GetMaxTipWidth(), 150);

    CTreeCtrl* tree = ui.FindTree(IDC_TREE_CITY, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetStyle() & TVS_CHECKBOXES, 0u);
    EXPECT_EQ(tree->GetImageList(TVSIL_STATE), nullptr);
    // The tree as the administrator built it: countries and provinces open, cities folded.
    EXPECT_EQ(ui.TreeChildren("/").Value(), (std::vector<CString>{"中国", "美国"}));
    EXPECT_EQ(ui.TreeChildren("中国/广东").Value(), (std::vector<CString>{"广州", "深圳"}));
    EXPECT_TRUE(ui.IsTreePathExpanded("/").Value());
    EXPECT_TRUE(ui.IsTreePathExpanded("中国").Value());
    EXPECT_FALSE(ui.IsTreePathExpanded("中国/广东").Value());
    EXPECT_EQ(ui.TreeItemData("中国/广东/深圳").Value(), static_cast<DWORD_PTR>(c.shenzhen));
    EXPECT_EQ(static_cast<long>(static_cast<std::intptr_t>(ui.TreeItemData("/").Value())), -1);

    EXPECT_EQ(ui.ReadControl(IDC_RAD_TWO)->checked, BST_CHECKED);
    EXPECT_EQ(ui.ReadControl(IDC_RAD_ONE)->checked, BST_UNCHECKED);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/北京/北京");
    EXPECT_EQ(ui.GridText("经度").Value(), "116.28") << "the handbook row";
    ui.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectCleanScript();
}

TEST_F(WeatherManagerDlgTest, TheLocationHandedInIsSelectedByNamesDownToTheDeepestFound) {
  const long long secondChina = Db().AddCountry("中国");  // same name: the first always wins
  Db().AddProvince(secondChina, "上海");
  struct Case {
    const char* country;
    const char* province;
    const char* city;
    const char* selected;
  };
  const Case cases[] = {
      {"中国", "广东", "深圳", "中国/广东/深圳"},
      {"中国", "广东", "东莞", "中国/广东"},  // no such city
      {"中国", "上海", "", "中国"},           // 上海 is under the second 中国
      {"法国", "", "", "/"},
      {"", "广东", "广州", "/"},
  };
  for (const Case& location : cases) {
    SCOPED_TRACE(location.selected);
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg dlg;
    Locate(dlg, location.country, location.province, location.city);
    ui.QueueStep([&](CDialog&) {
      EXPECT_EQ(ui.SelectedTreePath().Value(), location.selected);
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ExpectCleanScript();
    // The records follow the tree: the city of an unknown name is reset.
    if (std::string(location.selected) == "中国/广东") {
      EXPECT_EQ(dlg.m_province.ID, c.guangdong);
      EXPECT_LT(dlg.m_city.ID, 1);
      EXPECT_EQ(dlg.m_city.Name, "");
    }
    if (std::string(location.selected) == "中国") {
      EXPECT_EQ(dlg.m_country.ID, c.china);
    }
  }
}

struct LevelCase {
  const char* path;
  bool modifyAndCopy;
  bool remove;
};

void PrintTo(const LevelCase& param, std::ostream* os) { *os << param.path; }


class CommandEnablingTest : public WeatherManagerDlgTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CommandEnablingTest, ButtonsAndMenuEntriesFollowTheSelectedLevel) {
  const LevelCase& level = GetParam();
  CQvUiWeatherManagerDlg dlg;
  ui.QueueStep([&](CDialog&) {
    // From another level first, so each switch is seen in both directions.
    ASSERT_TRUE(ui.SelectTreePath(std::string(level.path) == "中国/广东/广州" ? "/" : "中国/广东/广州"));
    ASSERT_TRUE(ui.SelectTreePath(level.path));
    EXPECT_TRUE(Enabled(IDC_BTN_ADD));
    EXPECT_EQ(Enabled(IDC_BTN_MODIFY), level.modifyAndCopy);
    EXPECT_EQ(Enabled(IDC_BTN_COPY), level.modifyAndCopy);
    EXPECT_EQ(Enabled(IDC_BTN_DELETE), level.remove);
    EXPECT_TRUE(ui.TreeMenuEntryEnabled(0).Value());
    EXPECT_EQ(ui.TreeMenuEntryEnabled(1).Value(), level.remove);
    EXPECT_EQ(ui.TreeMenuEntryEnabled(2).Value(), level.modifyAndCopy);
    EXPECT_EQ(ui.TreeMenuEntryEnabled(3).Value(), level.modifyAndCopy);
    // A disabled button refuses the click; the copy command is refused from the menu too.
    if (!level.modifyAndCopy) {
      EXPECT_FALSE(ui.Backend().Click(IDC_BTN_COPY));
      EXPECT_FALSE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_COPY));
    }
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  // The two refusals above are recorded as script errors; nothing else may be.
  EXPECT_EQ(ui.Errors().size(), level.modifyAndCopy ? 0u : 2u);
  EXPECT_EQ(ui.Backend().PendingSteps(), 0u);
  EXPECT_EQ(Db().Count(vdv_test::TempDatabase::CityTable()), 4) << "nothing was copied";
}

std::string LevelName(const ::testing::TestParamInfo<LevelCase>& info) {
  static const char* const kNames[] = {"City", "Province", "Country", "Root"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Levels, CommandEnablingTest,
                         ::testing::Values(LevelCase{"中国/广东/广州", true, true}, LevelCase{"中国/广东", false, true},
                                           LevelCase{"中国", false, true}, LevelCase{"/", false, false}),
                         LevelName);

TEST_F(WeatherManagerDlgTest, SwitchingTheDataSourceRereadsTheCityAndKeepsTheSelection) {
  CVODiduvorData host;
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "北京", "北京");
  dlg.AttachData(&host);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.GridText("经度").Value(), "116.47");
    ASSERT_TRUE(ui.Click(IDC_RAD_TWO));
    EXPECT_EQ(ui.GridText("经度").Value(), "116.28");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "100020.00");
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/北京/北京");
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "") << "Guangzhou has no handbook row";
    ASSERT_TRUE(ui.Click(IDC_RAD_ONE));
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "100400.00");
    ASSERT_TRUE(ui.Click(IDC_RAD_TWO));
    ui.QueueAnswer(IDOK);  // the question about the values the handbook table lacks for it
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  ASSERT_FALSE(ui.MessageBoxes().empty());
  EXPECT_EQ(ui.MessageBoxes().back().text.Find("《实用供热空调设计手册》第二版中城市 [中国]/[广东]/[广州]"), 0);
  EXPECT_EQ(dlg.m_nDataSource, 1);
  EXPECT_EQ(host.DataSource, 1);
  EXPECT_EQ(host.CId, c.guangzhou);
}

// Each city shown reads its row once, through one statement whatever the city: the id is bound,
// not written into the statement's text.
TEST_F(WeatherManagerDlgTest, EachCityShownReadsItsRowOnceThroughOneStatement) {
  const std::string weatherTable = CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherTableName().str();
  std::vector<std::string> reads;
  Ostrel::SetStatementObserver([&](std::string_view sql) {
    if (sql.find(weatherTable) != std::string_view::npos && sql.find("select") == 0) reads.emplace_back(sql);
  });
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "北京", "北京");
  std::size_t readsAtOpen = 0;
  ui.QueueStep([&](CDialog&) {
    readsAtOpen = reads.size();
    EXPECT_EQ(ui.GridText("经度").Value(), "116.47");
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    EXPECT_EQ(reads.size(), readsAtOpen + 1);
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
    EXPECT_EQ(reads.size(), readsAtOpen + 2);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  Ostrel::SetStatementObserver({});
  ExpectCleanScript();
  EXPECT_EQ(readsAtOpen, 1u) << "the opening city's row is read once";
  ASSERT_EQ(reads.size(), 3u);
  for (const std::string& sql : reads) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(sql, reads.front()) << "one statement text for every city";
    for (long long id : {c.beijing, c.guangzhou, c.shenzhen}) {
      EXPECT_EQ(sql.find("=" + std::to_string(id)), std::string::npos) << "the city id is bound";
    }
  }
}

TEST_F(WeatherManagerDlgTest, ChoosingAnotherCityInTheGridMovesTheTreeSelection) {
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "广东", "广州");
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("城市", "深圳"));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳");
    EXPECT_EQ(ui.GridText("城市").Value(), "深圳");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "") << "Shenzhen has no row";
    ASSERT_TRUE(ui.SetGridValue("城市", "广州"));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "100400.00");
    EXPECT_TRUE(Enabled(IDC_BTN_COPY));
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(dlg.m_city.ID, c.guangzhou);
}

TEST_F(WeatherManagerDlgTest, OkHandsTheCityAndItsParametersToTheHostInRadians) {
  const long long city = Db().AddCity(c.beijingProvince, "西经城");
  auto columns = ui_test::BeijingColumns();
  columns["JD"] = -116.5;
  columns["WD"] = 39.9;
  Db().AddWeather(city, columns);

  CVODiduvorData host;
  host.CountryName = "old";
  CQvUiWeatherManagerDlg dlg;
  dlg.AttachData(&host);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/北京"));
    ui.Click(IDOK);  // no city chosen
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "请选择某一城市！");
    EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(host.CountryName, "old") << "nothing copied";
    ASSERT_TRUE(ui.SelectTreePath("中国/北京/西经城"));
    EXPECT_EQ(ui.GridText("东西经").Value(), "西经");
    EXPECT_EQ(ui.GridText("经度").Value(), "116.50");
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();

  EXPECT_EQ(host.CId, city);
  EXPECT_EQ(host.CountryName, "中国");
  EXPECT_EQ(host.ProvinceName, "北京");
  EXPECT_EQ(host.CityName, "西经城");
  EXPECT_NEAR(host.JD, -2.0333085786, 1e-10);
  EXPECT_NEAR(host.WD, 0.6963863716, 1e-10);
  EXPECT_NEAR(host.XjDqy, 99860.0, 1e-6);
  EXPECT_NEAR(host.DjDqy, 102040.0, 1e-6);
  EXPECT_NEAR(host.XjTfSwXdSd, 0.61, 1e-12);
  EXPECT_NEAR(host.ZRYPjXdSd, 0.78, 1e-12) << "fields outside the grid are handed over too";
  EXPECT_NEAR(host.DjKtSwXdSd, 0.44, 1e-12);
  EXPECT_DOUBLE_EQ(host.XjJsRJC, 8.8);
  EXPECT_DOUBLE_EQ(host.XjSwPjFs, 2.1);
  EXPECT_DOUBLE_EQ(host.DjSwPjFs, 2.6);
  EXPECT_EQ(host.XjKtDqTmDDj, 5);
  EXPECT_EQ(host.DistrictCode, 3);
  EXPECT_EQ(host.DataSource, 0);
  EXPECT_DOUBLE_EQ(host.DBMZLYPJWD, -5.1);
  EXPECT_DOUBLE_EQ(host.DjLfStCxXz_NE, 0.7);
  const double flushed[8] = {1.0, 0.7, 0.2, 0.1, 0.15, 0.15, 0.4, 1.0};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(host.DjLfStCxXz[i], flushed[i]) << i;
}

TEST_F(WeatherManagerDlgTest, WithoutAHostRecordOkNeedsNoCityAndCancelCopiesNothing) {
  {
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) { ui.Click(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();
  }
  CVODiduvorData host;
  host.CId = 99;
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "北京", "北京");
  dlg.AttachData(&host);
  ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(host.CId, 99);
  ExpectCleanScript();
}

TEST_F(WeatherManagerDlgTest, StaticsAreDrawnInRedAndPaintingRefreshesTheGrid) {
  CQvUiWeatherManagerDlg dlg;
  int refreshesBefore = 0;
  ui.QueueStep([&](CDialog&) {
    bool sawNote = false;
    for (const ControlState& control : ui.Backend().ReadControls()) {
      if (control.text.Find("注意：") == 0) {
        sawNote = true;
        EXPECT_EQ(control.colors.text, RGB(255, 0, 0));
      }
      if (control.id == IDC_RAD_ONE) {
        EXPECT_EQ(control.colors.text, RGB(255, 0, 0)) << "radio buttons ask as statics";
      }
      if (control.id == IDOK) {
        EXPECT_NE(control.colors.text, RGB(255, 0, 0));
      }
    }
    EXPECT_TRUE(sawNote);
    CPropertyGrid* grid = ui.FindGrid(0, nullptr);
    ASSERT_NE(grid, nullptr);
    refreshesBefore = grid->GetRefreshCount();
    grid->Invalidate();  // painted when the loop is next idle
  });
  ui.QueueStep([&](CDialog&) {
    CPropertyGrid* grid = ui.FindGrid(0, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->GetRefreshCount(), refreshesBefore);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherManagerDlgTest, ADoubleClickInTheTreeOnlySelects) {
  CQvUiWeatherManagerDlg dlg;
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.DoubleClickTreePath("中国/广东/深圳"));
    EXPECT_EQ(ui.Backend().DialogStack().size(), 1u);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(Db().Count(vdv_test::TempDatabase::CityTable()), 4);
}

}  // namespace

namespace {

// Where a control of a dialog is, in the dialog's client coordinates.
CRect ClientRectOf(CDialog& dialog, CWnd* control) {
  CRect rect;
  if (control == nullptr) return rect;
  control->GetWindowRect(rect);
  dialog.ScreenToClient(rect);
  return rect;
}

// How a control's rectangle is expected to follow a larger client area: by how much of dx and dy
// its left, top, right and bottom edges move (0 or 1 each).
struct Follows {
  int left, top, right, bottom;
};

// Resizes the open dialog by (dx, dy) through the user's entry point and checks every control
// given against how it must follow; then below the template, which keeps the template's size.
void ExpectResizedLayout(CDialog& dialog, const std::vector<std::pair<CWnd*, Follows>>& controls) {
  CRect client;
  dialog.GetClientRect(&client);
  std::vector<CRect> before;
  for (const auto& [control, follows] : controls) before.push_back(ClientRectOf(dialog, control));
  constexpr int dx = 140;
  constexpr int dy = 90;  // pixels
  ASSERT_TRUE(AfxUserResizeWindow(dialog, client.Width() + dx, client.Height() + dy));
  CRect larger;
  dialog.GetClientRect(&larger);
  EXPECT_EQ(larger.Width(), client.Width() + dx);
  EXPECT_EQ(larger.Height(), client.Height() + dy);
  for (std::size_t k = 0; k < controls.size(); ++k) {
    const auto& [control, f] = controls[k];
    const CRect want(before[k].left + f.left * dx, before[k].top + f.top * dy, before[k].right + f.right * dx,
                     before[k].bottom + f.bottom * dy);
    EXPECT_EQ(ClientRectOf(dialog, control), want) << "control " << control->GetDlgCtrlID() << " \""
                                                    << control->GetWindowTextRef().GetString() << "\"";
  }
  // Smaller than the template: the template's size, every control back in its place.
  ASSERT_TRUE(AfxUserResizeWindow(dialog, 10, 10));
  CRect least;
  dialog.GetClientRect(&least);
  EXPECT_EQ(least.Width(), client.Width());
  EXPECT_EQ(least.Height(), client.Height());
  for (std::size_t k = 0; k < controls.size(); ++k) EXPECT_EQ(ClientRectOf(dialog, controls[k].first), before[k]);
}

CWnd* ChildWithText(CDialog& dialog, const char* text) {
  for (CWnd* child : dialog.GetChildWindows())
    if (child->GetWindowTextRef() == text) return child;
  return nullptr;
}

}  // namespace

// A larger manager: the tree and its group grow downwards with the four buttons below them, the
// grid and its group take the rest, the note and OK and Cancel stay at the foot; the data-source
// group stays as it is.
TEST_F(WeatherManagerDlgTest, ResizingKeepsTheControlsAtTheirEdgesAndTheGridTakesTheRoom) {
  CQvUiWeatherManagerDlg dlg;
  Locate(dlg, "中国", "北京", "北京");
  ui.QueueStep([&](CDialog& dialog) {
    constexpr Follows kStays{0, 0, 0, 0}, kAll{0, 0, 1, 1}, kDown{0, 1, 0, 1}, kTaller{0, 0, 0, 1}, kCorner{1, 1, 1, 1},
        kFoot{0, 1, 1, 1};
    std::vector<std::pair<CWnd*, Follows>> controls = {
        {dialog.GetDlgItem(IDC_WEATHER_GRID), kAll},  {dialog.GetDlgItem(IDC_TREE_CITY), kTaller},
        {ChildWithText(dialog, "城市"), kTaller},     {ChildWithText(dialog, "气象参数"), kAll},
        {ChildWithText(dialog, "数据来源"), kStays},  {dialog.GetDlgItem(IDC_RAD_ONE), kStays},
        {dialog.GetDlgItem(IDOK), kCorner},           {dialog.GetDlgItem(IDCANCEL), kCorner},
        {dialog.GetDlgItem(IDC_PROVENANCE), kFoot},
    };
    for (int id : {IDC_BTN_ADD, IDC_BTN_MODIFY, IDC_BTN_DELETE, IDC_BTN_COPY}) controls.push_back({dialog.GetDlgItem(id), kDown});
    for (CWnd* child : dialog.GetChildWindows())
      if (child->GetWindowTextRef().Find("注意：") == 0) controls.push_back({child, kFoot});
    ASSERT_EQ(controls.size(), 14u);
    for (const auto& [control, follows] : controls) ASSERT_NE(control, nullptr);
    ExpectResizedLayout(dialog, controls);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherManagerDlgTest, ResizingTheEditorGivesTheGridTheRoom) {
  CQvUiWeatherChildDlg dlg;
  dlg.m_nMode = CQvUiWeatherChildDlg::kModeModify;
  dlg.m_country = Country(c.china);
  dlg.m_province = Province(c.beijingProvince);
  dlg.m_city = City(c.beijing);
  ui.QueueStep([&](CDialog& dialog) {
    ExpectResizedLayout(dialog, {{dialog.GetDlgItem(IDC_WEATHER_GRID), {0, 0, 1, 1}},
                                 {dialog.GetDlgItem(IDOK), {1, 1, 1, 1}},
                                 {dialog.GetDlgItem(IDCANCEL), {1, 1, 1, 1}}});
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

// The editor made larger opens as large again (an editor tall enough for every row stays so for
// the next city), its grid with it; made small again, it opens at its template's size.
TEST_F(WeatherManagerDlgTest, TheEditorOpensAgainAtTheSizeTheUserGaveIt) {
  CSize larger;
  CRect largerGrid;
  auto openEditor = [&](std::function<void(CDialog&)> step) {
    CQvUiWeatherChildDlg dlg;
    dlg.m_nMode = CQvUiWeatherChildDlg::kModeModify;
    dlg.m_country = Country(c.china);
    dlg.m_province = Province(c.beijingProvince);
    dlg.m_city = City(c.beijing);
    ui.QueueStep([&, step](CDialog& dialog) {
      step(dialog);
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ExpectCleanScript();
  };
  CSize least;
  openEditor([&](CDialog& dialog) {
    CRect client;
    dialog.GetClientRect(&client);
    least = CSize(client.Width(), client.Height());
    ASSERT_TRUE(AfxUserResizeWindow(dialog, client.Width() + 60, client.Height() + 300));
    dialog.GetClientRect(&client);
    larger = CSize(client.Width(), client.Height());
    largerGrid = ClientRectOf(dialog, dialog.GetDlgItem(IDC_WEATHER_GRID));
  });
  openEditor([&](CDialog& dialog) {
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(CSize(client.Width(), client.Height()), larger);
    EXPECT_EQ(ClientRectOf(dialog, dialog.GetDlgItem(IDC_WEATHER_GRID)), largerGrid) << "the grid has the room";
    ASSERT_TRUE(AfxUserResizeWindow(dialog, 1, 1));
  });
  openEditor([&](CDialog& dialog) {
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(CSize(client.Width(), client.Height()), least);
  });
}
