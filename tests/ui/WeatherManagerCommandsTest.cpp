// The manager's commands, driven as a user would through buttons, the tree's context menu, the
// nested editor and the questions: add, modify, delete at each level, copy; what each stores and
// which location is selected afterwards.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ostrel/ADODatabase.h"
#include "res/resource.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using ui_test::DialogTest;
using vdv_test::TempDatabase;

class WeatherManagerCommandsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    c = SeedCatalogue();
  }

  long long Cities() { return Db().Count(TempDatabase::CityTable()); }

  ui_test::Catalogue c;
  CQvUiWeatherManagerDlg dlg;
};

TEST_F(WeatherManagerCommandsTest, AddThroughTheEditorSelectsTheNewCity) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_ADD);
  });
  ui.QueueStep([&](CDialog&) {  // the editor
    EXPECT_EQ(ui.TopDialogTitle(), "添加城市气象参数");
    EXPECT_EQ(ui.GridText("省份").Value(), "广东");
    ASSERT_TRUE(ui.SetGridValue("城市", "珠海"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/珠海");
    EXPECT_EQ(ui.TreeChildren("中国/广东").Value(), (std::vector<CString>{"广州", "深圳", "珠海"}));
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "100400.00") << "started from Guangzhou's parameters";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  const long long zhuhai = CityId(c.guangdong, "珠海");
  ASSERT_GT(zhuhai, 0);
  EXPECT_EQ(dlg.m_city.ID, zhuhai);
  EXPECT_EQ(WeatherRows(zhuhai), 1);
}

TEST_F(WeatherManagerCommandsTest, AddFromTheRootThroughTheMenuCreatesTheWholeLocation) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("/"));
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_ADD));
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.GridText("国家").Value(), "");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "");
    ASSERT_TRUE(ui.SetGridValue("国家", "德国"));
    ASSERT_TRUE(ui.SetGridValue("省份", "巴伐利亚"));
    ASSERT_TRUE(ui.SetGridValue("城市", "慕尼黑"));
    ASSERT_TRUE(ui.SetGridValue("冬季大气压(Pa)", "95500"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "德国/巴伐利亚/慕尼黑");
    EXPECT_EQ(ui.GridText("冬季大气压(Pa)").Value(), "95500.00");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Name='德国'"), 1);
  EXPECT_NEAR(WeatherValue(dlg.m_city.ID, "DjDqy"), 955.0, 1e-9);
}

TEST_F(WeatherManagerCommandsTest, ARenameKeepsTheCitySelectedUnderItsNewName) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_MODIFY));
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TopDialogTitle(), "修改:[中国][广东][深圳]");
    ASSERT_TRUE(ui.SetGridValue("城市", "深圳市"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳市");
    EXPECT_EQ(ui.GridText("城市").Value(), "深圳市");
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳市"})) << "not the old name";
    EXPECT_TRUE(ui.ReadControl(IDC_BTN_MODIFY)->enabled);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.guangdong, "深圳市"), c.shenzhen);
  EXPECT_EQ(dlg.m_city.ID, c.shenzhen);
}

// The refresh after a command keeps the branches as the user unfolded and folded them; what is
// new takes the tree's own state.
TEST_F(WeatherManagerCommandsTest, TheRefreshKeepsTheBranchesTheUserUnfoldedOrFolded) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    EXPECT_FALSE(ui.IsTreePathExpanded("中国/北京").Value());
    EXPECT_TRUE(ui.IsTreePathExpanded("美国").Value());
    ASSERT_TRUE(ui.ExpandTreePath("中国/北京", true));
    ASSERT_TRUE(ui.ExpandTreePath("美国", false));
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {  // the editor
    ASSERT_TRUE(ui.SetGridValue("城市", "广州市"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州市");
    EXPECT_TRUE(ui.IsTreePathExpanded("中国/北京").Value()) << "unfolded by the user";
    EXPECT_FALSE(ui.IsTreePathExpanded("美国").Value()) << "folded by the user";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherManagerCommandsTest, CancelInTheEditorChangesNothingAndDoesNotRefresh) {
  for (int command : {IDC_BTN_ADD, IDC_BTN_MODIFY}) {
    SCOPED_TRACE(command);
    ui.Backend().Reset();
    CQvUiWeatherManagerDlg manager;
    std::vector<CString> shownBefore;
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
      shownBefore = ui.TreeChildren("中国/北京").Value();
      // A city stored behind the dialog's back shows only if the tree is rebuilt.
      Db().AddCity(c.beijingProvince, command == IDC_BTN_ADD ? "旁路甲" : "旁路乙");
      ui.Click(command);
    });
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("城市", "改了但取消"));
      ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "1"));
      ui.Click(IDCANCEL);
    });
    ui.QueueStep([&](CDialog&) {
      EXPECT_EQ(ui.TreeChildren("中国/北京").Value(), shownBefore) << "no refresh";
      EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/北京/北京");
      ui.Click(IDCANCEL);
    });
    manager.DoModal();
    ExpectCleanScript();
  }
  EXPECT_EQ(CityId(c.beijingProvince, "改了但取消"), 0);
  EXPECT_EQ(CityId(c.beijingProvince, "北京"), c.beijing);
  EXPECT_NEAR(WeatherValue(c.beijing, "XjDqy"), 998.6, 1e-9);
}

TEST_F(WeatherManagerCommandsTest, AModifyCancelledAfterStoringRefreshesTheTreeAndKeepsTheStoredCity) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
    Db().AddCity(c.guangdong, "旁路");
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("省份", "广东省"));  // the province step stores the new name
    ASSERT_TRUE(ui.SetGridValue("城市", "广州"));    // the city step refuses the name
    ui.Click(IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TreeChildren("中国").Value(), (std::vector<CString>{"北京", "广东省"}));
    EXPECT_EQ(ui.TreeChildren("中国/广东省").Value(), (std::vector<CString>{"广州", "深圳", "旁路"}));
    // The edited city as stored, not the city whose name was typed and refused.
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东省/深圳");
    EXPECT_EQ(ui.GridText("城市").Value(), "深圳");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "") << "Shenzhen has no row; Guangzhou's is 100400.00";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen);
  EXPECT_EQ(dlg.m_city.ID, c.shenzhen);
}

TEST_F(WeatherManagerCommandsTest, AnAddCancelledAfterItsCityWasStoredShowsTheCity) {
  // The city row is stored, then its weather row cannot be: the editor stays open, the user
  // cancels, and the tree must show what is in the table.
  ASSERT_TRUE(Db().Exec("create trigger refuse before insert on " + TempDatabase::WeatherTable() +
                        " begin select raise(abort, 'refused'); end"));
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_ADD);
  });
  ui.QueueStep([&](CDialog&) {  // the editor
    ASSERT_TRUE(ui.SetGridValue("城市", "珠海"));
    ui.Click(IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[0].text, "操作数据库时出错！\r\n原因：数据库报告了错误（refused）");
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TreeChildren("中国/广东").Value(), (std::vector<CString>{"广州", "深圳", "珠海"}));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州") << "the add was not completed";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_GT(CityId(c.guangdong, "珠海"), 0);
}

struct DeletionCase {
  const char* name;
  const char* path;
  const char* question;
  const char* selectedAfter;
};

void PrintTo(const DeletionCase& param, std::ostream* os) { *os << param.name; }


class DeletionTest : public WeatherManagerCommandsTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(DeletionTest, AConfirmedDeletionRemovesTheLevelAndSelectsTheOneAbove) {
  const DeletionCase& deletion = GetParam();
  const long long emptyCountry = Db().AddCountry("空国");
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath(deletion.path));
    ui.Click(IDC_BTN_DELETE);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
    const MessageBoxRecord& question = ui.MessageBoxes()[0];
    EXPECT_EQ(question.text, deletion.question);
    EXPECT_EQ(question.icon, MessageBoxIcon::Warning);
    EXPECT_EQ(question.buttons, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_EQ(question.defaultButton, IDCANCEL);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "删除成功！");
    EXPECT_EQ(ui.MessageBoxes()[1].icon, MessageBoxIcon::Information);
    EXPECT_EQ(ui.SelectedTreePath().Value(), deletion.selectedAfter);
    ui.Click(IDCANCEL);
  });
  ui.QueueAnswer(IDOK);
  dlg.DoModal();
  ExpectCleanScript();

  const std::string which = deletion.name;
  if (which == "City") {
    EXPECT_EQ(CityId(c.guangdong, "广州"), 0);
    EXPECT_EQ(WeatherRows(c.guangzhou), 0);
    EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen);
  } else if (which == "Province") {
    EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=" + std::to_string(c.guangdong)), 0);
    EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(c.guangdong)), 0);
    EXPECT_EQ(WeatherRows(c.guangzhou), 0);
    EXPECT_EQ(CityId(c.beijingProvince, "北京"), c.beijing);
  } else {
    EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=" + std::to_string(emptyCountry)), 0);
    EXPECT_EQ(Db().Count(TempDatabase::CountryTable()), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DeletionTest,
    ::testing::Values(DeletionCase{"City", "中国/广东/广州", "确定要删除城市 [中国]/[广东]/[广州] 的气象资料吗？", "中国/广东"},
                      DeletionCase{"Province", "中国/广东", "确定要删除省份 [中国]/[广东] 所属的城市气象资料吗？", "中国"},
                      DeletionCase{"Country", "空国", "确定要删除国家 [空国] 吗？", "/"}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

// Another writer adds a city to the province, and a province to the country, after the manager
// built its tree: the rows are kept for them, and the tree shows what is left.
TEST_F(WeatherManagerCommandsTest, ARowKeptForWhatTheTreeDidNotShowIsShownWithIt) {
  const long long emptyCountry = Db().AddCountry("空国");
  long long zhuhai = 0;
  ui.QueueStep([&](CDialog&) {
    Db().AddProvince(emptyCountry, "新省");
    ASSERT_TRUE(ui.SelectTreePath("空国"));
    ui.QueueAnswer(IDOK);
    ui.Click(IDC_BTN_DELETE);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[1].text, "请先删除该国家所属省份的气象资料！");
    EXPECT_EQ(ui.TreeChildren("空国").Value(), (std::vector<CString>{"新省"}));

    zhuhai = Db().AddCity(c.guangdong, "珠海");
    ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
    ui.QueueAnswer(IDOK);
    ui.Click(IDC_BTN_DELETE);
    ASSERT_EQ(ui.MessageBoxes().size(), 4u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[3].text, "省份 [广东] 中还有城市，未删除该省份！");
    EXPECT_EQ(ui.TreeChildren("中国/广东").Value(), (std::vector<CString>{"珠海"}));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.guangdong, "广州"), 0);
  EXPECT_EQ(CityId(c.guangdong, "深圳"), 0);
  EXPECT_EQ(CityId(c.guangdong, "珠海"), zhuhai);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=" + std::to_string(c.guangdong)), 1);
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=" + std::to_string(emptyCountry)), 1);
}

// The menu entry after the four brings back the latest deletion, after a question, and selects it;
// with none to undo it says so.
TEST_F(WeatherManagerCommandsTest, UndoDeleteBringsBackTheLatestDeletionAndSelectsIt) {
  const double pressure = WeatherValue(c.guangzhou, "XjDqy");
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_UNDO_DELETE));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[0].text, "没有可以撤销的删除。");

    ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
    ui.QueueAnswer(IDOK);
    ui.Click(IDC_BTN_DELETE);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国");

    ASSERT_EQ(ui.MessageBoxes().size(), 3u) << Boxes();  // the deletion's question and its success
    ui.QueueAnswer(IDOK);
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_UNDO_DELETE));
    ASSERT_EQ(ui.MessageBoxes().size(), 5u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[3].text, "确定要恢复省份 [中国/广东] 及其 2 个城市吗？");
    EXPECT_EQ(ui.MessageBoxes()[3].defaultButton, IDCANCEL);
    EXPECT_EQ(ui.MessageBoxes()[4].text, "已恢复省份 [中国/广东]及其 2 个城市。");
    EXPECT_EQ(ui.MessageBoxes()[4].icon, MessageBoxIcon::Information);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东");
    EXPECT_EQ(ui.TreeChildren("中国/广东").Value(), (std::vector<CString>{"广州", "深圳"}));
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.guangdong, "广州"), c.guangzhou);
  EXPECT_DOUBLE_EQ(WeatherValue(c.guangzhou, "XjDqy"), pressure);
}

TEST_F(WeatherManagerCommandsTest, EnterInADeletionQuestionDeletesNothing) {
  const long long citiesBefore = Cities();
  ui.QueueStep([&](CDialog&) {
    for (const char* path : {"中国/北京/北京", "中国/北京"}) {
      ASSERT_TRUE(ui.SelectTreePath(path));
      ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_DELETE));  // no answer queued: Enter
      EXPECT_EQ(ui.SelectedTreePath().Value(), path);
    }
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
  for (const MessageBoxRecord& box : ui.MessageBoxes()) EXPECT_EQ(box.answer, IDCANCEL);
  EXPECT_EQ(Cities(), citiesBefore);
  EXPECT_EQ(WeatherRows(c.beijing), 1);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), 3);
}

TEST_F(WeatherManagerCommandsTest, ACountryWithProvincesIsRefusedWithoutAQuestion) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("美国"));
    ui.Click(IDC_BTN_DELETE);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
  EXPECT_EQ(ui.MessageBoxes()[0].text, "请先删除该国家所属省份的气象资料！");
  EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
  EXPECT_EQ(ui.MessageBoxes()[0].buttons, std::vector<int>{IDOK});
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable()), 2);
}

TEST_F(WeatherManagerCommandsTest, AFailedDeletionShowsOnlyTheAdministratorsMessage) {
  ASSERT_TRUE(Db().Exec("create trigger refuse before delete on " + TempDatabase::CityTable() +
                        " begin select raise(abort, 'refused'); end"));
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
    ui.Click(IDC_BTN_DELETE);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳");
    ui.Click(IDCANCEL);
  });
  ui.QueueAnswer(IDOK);
  dlg.DoModal();
  ExpectCleanScript();
  ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
  EXPECT_EQ(ui.MessageBoxes()[1].text, "删除表 \"" + TempDatabase::CityTable() + "\" 时出错!\r\n原因：数据库报告了错误（refused）");
  EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen);
}

TEST_F(WeatherManagerCommandsTest, ACopyTakesOneMorePrefixForEachNameThatExists) {
  Db().AddCity(c.guangdong, "复件 广州");
  Db().AddCity(c.guangdong, "复件 复件 广州");
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_COPY);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/复件 复件 复件 广州") << "the copy is selected";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();
  const long long copy = CityId(c.guangdong, "复件 复件 复件 广州");
  ASSERT_GT(copy, 0);
  ASSERT_EQ(WeatherRows(copy), 1);
  EXPECT_NEAR(WeatherValue(copy, "XjDqy"), 1004.0, 1e-9);
  EXPECT_EQ(WeatherValue(copy, "DistrictCode"), 5);
  EXPECT_EQ(WeatherRows(c.guangzhou), 1) << "the source keeps its row";
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable()), 2);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), 3);
}

TEST_F(WeatherManagerCommandsTest, ACopyLeavesWithoutAValueWhatItsSourceHasNone) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_COPY);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  const long long copy = CityId(c.guangdong, "复件 广州");
  ASSERT_GT(copy, 0);
  ASSERT_EQ(WeatherRows(copy), 1);
  EXPECT_NEAR(WeatherValue(copy, "XjDqy"), 1004.0, 1e-9);
  EXPECT_DOUBLE_EQ(WeatherValue(copy, "JD"), 113.33);
  for (const char* column : {"DjDqy", "DjCnSwGqWd", "XjSwPjFs", "XjTfSwXdSd", "DjLfStCxXz_N", "XjJsRJC", "DBMNPJWD"})
    EXPECT_FALSE(Db().Text(std::string("select ") + column + " from " + TempDatabase::WeatherTable() +
                           " where CId=" + std::to_string(copy))
                     .has_value())
        << column << " was stored as if given";
}

TEST_F(WeatherManagerCommandsTest, ACopyOnTheHandbookSourceWritesOnlyTheHandbookTable) {
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.Click(IDC_RAD_TWO));
    ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_COPY));
    EXPECT_EQ(ui.GridText("经度").Value(), "116.28");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  const long long copy = CityId(c.beijingProvince, "复件 北京");
  ASSERT_GT(copy, 0);
  EXPECT_EQ(WeatherRows(copy), 0);
  ASSERT_EQ(WeatherRows(copy, true), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(copy, "JD", true), 116.28);
  EXPECT_NEAR(WeatherValue(copy, "XjDqy", true), 1000.2, 1e-9);
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "JD", true), 116.28);
}

TEST_F(WeatherManagerCommandsTest, ACopyKeepsWestAndSouthNegative) {
  const long long south = Db().AddCity(c.newYorkState, "南城");
  Db().AddWeather(south, {{"JD", -58.4}, {"WD", -34.6}});
  ui.QueueStep([&](CDialog&) {
    for (const char* path : {"美国/纽约州/纽约", "美国/纽约州/南城"}) {
      ASSERT_TRUE(ui.SelectTreePath(path));
      ui.Click(IDC_BTN_COPY);
    }
    EXPECT_EQ(ui.GridText("东西经").Value(), "西经");
    EXPECT_EQ(ui.GridText("南北纬").Value(), "南纬");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  const long long newYorkCopy = CityId(c.newYorkState, "复件 纽约");
  const long long southCopy = CityId(c.newYorkState, "复件 南城");
  ASSERT_GT(newYorkCopy, 0);
  ASSERT_GT(southCopy, 0);
  EXPECT_DOUBLE_EQ(WeatherValue(newYorkCopy, "JD"), -74.0);
  EXPECT_DOUBLE_EQ(WeatherValue(newYorkCopy, "WD"), 40.71);
  EXPECT_DOUBLE_EQ(WeatherValue(southCopy, "JD"), -58.4);
  EXPECT_DOUBLE_EQ(WeatherValue(southCopy, "WD"), -34.6);
  EXPECT_DOUBLE_EQ(WeatherValue(c.newYork, "JD"), -74.0) << "the source is untouched";
}

TEST_F(WeatherManagerCommandsTest, ACopyNeverWritesOverItsSourcesRow) {
  // Two stray rows wait for the next city id, so the copy cannot tell which row is its own; the
  // row id read with the source's parameters must not be used instead.
  const long long nextCityId =
      Db().Integer("select seq from sqlite_sequence where name='" + TempDatabase::CityTable() + "'") + 1;
  Db().AddWeather(nextCityId, {{"XjDqy", 1.0}});
  Db().AddWeather(nextCityId, {{"XjDqy", 2.0}});
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_COPY);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  ASSERT_EQ(CityId(c.guangdong, "复件 广州"), nextCityId);
  ASSERT_EQ(WeatherRows(c.guangzhou), 1) << "the source keeps its row";
  EXPECT_NEAR(WeatherValue(c.guangzhou, "XjDqy"), 1004.0, 1e-9);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
  EXPECT_EQ(ui.MessageBoxes()[0].text, "操作数据库时出错！");
  EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
}

TEST_F(WeatherManagerCommandsTest, ACopyThatCannotStoreItsCityTellsTheUser) {
  ASSERT_TRUE(Db().Exec("create trigger refuse before insert on " + TempDatabase::CityTable() +
                        " begin select raise(abort, 'refused'); end"));
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ui.Click(IDC_BTN_COPY);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
  EXPECT_EQ(ui.MessageBoxes()[0].text, "操作数据库失败！\r\n原因：数据库报告了错误（refused）");
  EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
  EXPECT_EQ(Cities(), 4);
}

TEST_F(WeatherManagerCommandsTest, ACopyWhileAnotherProgramHoldsTheWriterLockSaysSo) {
  Ostrel::CADODatabase* settingsDb = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  settingsDb->SetBusyTimeout(200);  // ms
  Ostrel::CADODatabase other;
  ASSERT_TRUE(other.Open(CString(Db().Uri())));
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    ASSERT_TRUE(other.BeginTrans()) << other.LastErrorText().GetString();
    ui.Click(IDC_BTN_COPY);
    ASSERT_TRUE(other.CommitTrans()) << other.LastErrorText().GetString();
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
  settingsDb->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
  EXPECT_EQ(ui.MessageBoxes()[0].text, "数据库正被其他程序写入，请稍后再试！\r\n原因：另一个连接持有数据库的写入锁，等待超时（database is locked: another connection holds it (waited 200 ms)）");
  EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
  EXPECT_EQ(Cities(), 4);
}

}  // namespace
