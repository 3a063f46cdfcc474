#include <gtest/gtest.h>

#include <climits>

#include "ControlsFixture.h"
#include "toolkitpro/PropertyGrid.h"

namespace {

// A grid laid out like the weather grids, small: the caption "室外平均风速(m/s)" occurs in two
// categories.
struct SampleGrid {
  CPropertyGridItem* location;
  CPropertyGridItem* summer;
  CPropertyGridItem* winter;
  CPropertyGridItem* city;
  CPropertyGridItem* district;
  CPropertyGridItem* pressure;
  CPropertyGridItem* summerWind;
  CPropertyGridItem* clearness;
  CPropertyGridItem* winterWind;

  explicit SampleGrid(CPropertyGrid& grid) {
    location = grid.AppendCategory("地理位置");
    city = grid.AppendChild(location, new TextItem("城市", "北京"));
    district = grid.AppendChild(location, new TextItem("建筑气候分区", "寒冷地区"));
    summer = grid.AppendCategory("夏季参数");
    pressure = grid.AppendChild(summer, new RealItem("夏季大气压(Pa)", 100090.0, "%.2f"));
    summerWind = grid.AppendChild(summer, new RealItem("室外平均风速(m/s)", 2.5, "%.2f"));
    clearness = grid.AppendChild(summer, new IntegerItem("大气透明度等级", 4));
    winter = grid.AppendCategory("冬季参数");
    winterWind = grid.AppendChild(winter, new RealItem("室外平均风速(m/s)", 4.75, "%.2f"));
    grid.SetItemId(city, 5624);
  }
};

// The format's precision is the fewest decimals; a value that has more shows them, so that the
// text reads back as the value (within the rounding a unit conversion leaves in the last bits).
TEST(PropertyGridRowsTest, ValuesAreShownThroughTheirFormatWithEveryDecimalTheyHave) {
  struct Case {
    double value;
    const char* format;
    const char* shown;
  };
  const Case cases[] = {
      {116.5, "%.2f", "116.50"},
      {39.9, "%.2f", "39.90"},
      {0.0, "%.2f", "0.00"},
      {-116.456, "%.2f", "-116.456"},
      {101325.0, "%.2f", "101325.00"},
      {32.0033, "%.2f", "32.0033"},
      {100400.33, "%.2f", "100400.33"},
      {0.785, "%.2f", "0.785"},
      {35 * 0.01, "%.2f", "0.35"},  // 0.35000000000000003: the conversion's last bit
      {1004.001004, "%.2f", "1004.001004"},
      {-0.0001, "%.2f", "-0.0001"},
      {1.0 / 3.0, "%.2f", "0.333333333333"},  // read back within 1e-12
      {12.34, "%.1f%%", "12.34%"},
      {12.3, "%.1f%%", "12.3%"},
      {2.5, "%8.3f", "   2.500"},
      {1.0e-3, "%.2e", "1.00e-03"},
      {1.5, "%s", "1.50"},          // not a floating-point format: the default
      {1.5, "%.2f %d", "1.50"},     // two conversions: the default
      {1.5, "", "1.50"},
  };
  for (const Case& c : cases) {
    RealItem row("r", c.value, c.format);
    EXPECT_EQ(row.GetValueText(), c.shown) << c.value << " with \"" << c.format << "\"";
  }
  EXPECT_EQ(IntegerItem("i", -3).GetValueText(), "-3");
  EXPECT_EQ(TextItem("t", "东经").GetValueText(), "东经");
}

TEST(PropertyGridRowsTest, LinkedVariablesFollowEveryValueSetAndKeepFullPrecision) {
  CPropertyGrid grid;  // the row model works before the window exists
  SampleGrid g(grid);
  CString cityName = "stale";
  double pressure = -1.0;
  long clearness = -1;
  ASSERT_TRUE(grid.LinkText(g.city, &cityName));
  ASSERT_TRUE(grid.LinkReal(g.pressure, &pressure));
  ASSERT_TRUE(grid.LinkInteger(g.clearness, &clearness));
  // Linking gives the variable the row's value.
  EXPECT_EQ(cityName, "北京");
  EXPECT_EQ(pressure, 100090.0);
  EXPECT_EQ(clearness, 4);

  grid.SetItemText(g.city, "广州");
  grid.SetItemReal(g.pressure, 101325.456);
  grid.SetItemInteger(g.clearness, 6);
  EXPECT_EQ(cityName, "广州");
  EXPECT_EQ(pressure, 101325.456) << "the format is the fewest decimals shown, not a rounding of the value";
  EXPECT_EQ(grid.GetItemText(g.pressure), "101325.456");
  EXPECT_EQ(clearness, 6);
  // Text into a number row is parsed.
  EXPECT_TRUE(grid.SetItemText(g.pressure, "99000.5"));
  EXPECT_EQ(pressure, 99000.5);
  EXPECT_FALSE(grid.SetItemText(g.pressure, "high"));
  EXPECT_EQ(pressure, 99000.5);

  // A link needs a row of its kind.
  double wrong = 0.0;
  EXPECT_FALSE(grid.LinkReal(g.city, &wrong));
  EXPECT_FALSE(grid.SetItemReal(g.city, 1.0));
  EXPECT_FALSE(grid.SetItemInteger(g.pressure, 1));
  EXPECT_EQ(grid.GetItemText(g.city), "广州");
}

TEST(PropertyGridRowsTest, IntegerRowLinkedToAnIntTakesOnlyValuesThatFit) {
  CPropertyGrid grid;
  SampleGrid g(grid);
  int clearness = -1;
  ASSERT_TRUE(grid.LinkInteger(g.clearness, &clearness));
  EXPECT_EQ(clearness, 4);
  EXPECT_TRUE(grid.SetItemText(g.clearness, "7"));
  EXPECT_EQ(clearness, 7);
  // Beyond the range of an int: refused, row and variable unchanged.
  EXPECT_FALSE(grid.SetItemText(g.clearness, "4294967296"));
#if LONG_MAX > INT_MAX  // a long of 64 bits (Linux; on Windows a long is an int's size)
  EXPECT_FALSE(grid.SetItemInteger(g.clearness, 4294967296L));
#endif
  EXPECT_EQ(clearness, 7);
  EXPECT_EQ(grid.GetItemText(g.clearness), "7");
  // Linking a long replaces the int link.
  long wide = 0;
  ASSERT_TRUE(grid.LinkInteger(g.clearness, &wide));
#if LONG_MAX > INT_MAX
  EXPECT_TRUE(grid.SetItemInteger(g.clearness, 4294967296L));
  EXPECT_EQ(wide, 4294967296L);
#else
  EXPECT_TRUE(grid.SetItemInteger(g.clearness, 2147483647L));
  EXPECT_EQ(wide, 2147483647L);
#endif
  EXPECT_EQ(clearness, 7);
}

TEST(PropertyGridRowsTest, LookUpByIdAndByCaptionInAScope) {
  CPropertyGrid grid;
  SampleGrid g(grid);
  EXPECT_EQ(grid.FindItemById(5624), g.city);
  EXPECT_EQ(grid.FindItemById(5623), nullptr);
  EXPECT_EQ(grid.FindItemById(0), nullptr) << "0 is no id";

  // Whole grid: categories and rows in order; the first of a duplicate caption.
  EXPECT_EQ(grid.FindItemByCaption("冬季参数"), g.winter);
  EXPECT_EQ(grid.FindItemByCaption("建筑气候分区"), g.district);
  EXPECT_EQ(grid.FindItemByCaption("室外平均风速(m/s)"), g.summerWind);
  // Within one category's rows.
  EXPECT_EQ(grid.FindItemByCaption("室外平均风速(m/s)", g.winter->ChildItems()), g.winterWind);
  EXPECT_EQ(grid.FindItemByCaption("室外平均风速(m/s)", g.summer->ChildItems()), g.summerWind);
  EXPECT_EQ(grid.FindItemByCaption("城市", g.winter->ChildItems()), nullptr);
  EXPECT_EQ(grid.FindItemByCaption("冬季参数", g.winter->ChildItems()), nullptr) << "a scope holds rows only";
  // Byte-wise: no trimming, no case folding.
  EXPECT_EQ(grid.FindItemByCaption("城市 "), nullptr);
  EXPECT_EQ(grid.GetItemText(grid.FindItemByCaption("室外平均风速(m/s)", g.winter->ChildItems())), "4.75");
}

TEST(PropertyGridRowsTest, AppendTakesRowsOnlyUnderItsOwnCategories) {
  CPropertyGrid grid, other;
  SampleGrid g(grid);
  CPropertyGridItem* foreign = other.AppendCategory("别的");
  EXPECT_EQ(grid.AppendChild(foreign, new TextItem("x")), nullptr);
  EXPECT_EQ(grid.AppendChild(g.city, new TextItem("x")), nullptr) << "a value row is no category";
  EXPECT_EQ(grid.AppendChild(g.winter, g.city), nullptr) << "a row in a grid already";
  EXPECT_EQ(g.city->GetParentItem(), g.location) << "and it stays where it was";
  EXPECT_EQ(g.winter->ChildItems().GetCount(), 1);
  EXPECT_EQ(g.location->ChildItems().GetAt(0), g.city);
}

// Counts how many rows of this kind are alive.
class CountedRow : public TextItem {
 public:
  explicit CountedRow(const CString& caption) : TextItem(caption) { ++alive; }
  ~CountedRow() override { --alive; }
  static inline int alive = 0;
};

class PropertyGridTest : public ControlsFixture {};

TEST_F(PropertyGridTest, GridIsAChildOverTheRectangleAndOwnsItsRowsUntilItsWindowGoes) {
  CControlsTestDlg dlg;
  dlg.onInit = [&](CControlsTestDlg& d) {
    ASSERT_TRUE(d.CreateGridOverHolder());
    CPropertyGridItem* category = d.m_grid.AppendCategory("c");
    for (const char* caption : {"a", "b", "c"}) d.m_grid.AppendChild(category, new CountedRow(caption));
  };
  RunOpen(dlg, [&] {
    CWnd* holder = dlg.GetDlgItem(IDC_TEST_GRID_HOLDER);
    ASSERT_NE(holder, nullptr);
    CRect holderRect, gridRect;
    holder->GetWindowRect(holderRect);
    dlg.m_grid.GetWindowRect(gridRect);
    EXPECT_EQ(gridRect, holderRect);
    EXPECT_EQ(dlg.GetDlgItem(IDC_TEST_GRID), &dlg.m_grid);
    EXPECT_TRUE(dlg.m_grid.IsWindowVisible());
    EXPECT_FALSE(holder->IsWindowVisible()) << "the holder frame stays hidden";
    EXPECT_EQ(CountedRow::alive, 3);
  });
  EXPECT_EQ(CountedRow::alive, 0) << "rows go with the grid's window";
  EXPECT_EQ(dlg.m_grid.GetCategories().GetCount(), 0);
}

TEST_F(PropertyGridTest, UserEditWritesTheLinkThenNotifiesTheParentsHandler) {
  CControlsTestDlg dlg;
  SampleGrid* g = nullptr;
  CString cityName;
  dlg.onInit = [&](CControlsTestDlg& d) {
    d.CreateGridOverHolder();
    g = new SampleGrid(d.m_grid);
    d.m_grid.LinkReal(g->pressure, &d.m_dLinked);
    d.m_grid.LinkText(g->city, &cityName);
  };
  RunOpen(dlg, [&] {
    CPropertyGrid& grid = dlg.m_grid;
    EXPECT_EQ(grid.UserEdit(g->pressure, "101325.5"), GridEditResult::Changed);
    ASSERT_EQ(dlg.gridNotifications.size(), 1u);
    const GridNotification& n = dlg.gridNotifications[0];
    EXPECT_EQ(n.code, GRID_VALUE_CHANGED);
    EXPECT_EQ(n.row, g->pressure);
    EXPECT_EQ(n.textSeen, "101325.50");
    EXPECT_EQ(n.linkedSeen, 101325.5) << "the variable holds the value before the handler runs";

    // The same value again is no change: nobody is told.
    EXPECT_EQ(grid.UserEdit(g->pressure, " 101325.50 "), GridEditResult::Unchanged);
    EXPECT_EQ(grid.UserEdit(g->city, "广州"), GridEditResult::Changed);
    EXPECT_EQ(cityName, "广州");
    ASSERT_EQ(dlg.gridNotifications.size(), 2u);
    EXPECT_EQ(dlg.gridNotifications[1].row, g->city);

    // Values set by the program notify nobody.
    grid.SetItemText(g->city, "深圳");
    grid.SetItemReal(g->pressure, 1.0);
    EXPECT_EQ(dlg.gridNotifications.size(), 2u);
  });
  delete g;
}

TEST_F(PropertyGridTest, ARowWithoutAValueShowsNothingUntilAValueIsTypedOrSet) {
  CControlsTestDlg dlg;
  SampleGrid* g = nullptr;
  long clearness = -1;
  dlg.onInit = [&](CControlsTestDlg& d) {
    d.CreateGridOverHolder();
    g = new SampleGrid(d.m_grid);
    d.m_grid.LinkReal(g->pressure, &d.m_dLinked);
    d.m_grid.LinkInteger(g->clearness, &clearness);
  };
  RunOpen(dlg, [&] {
    CPropertyGrid& grid = dlg.m_grid;
    ASSERT_TRUE(grid.SetItemReal(g->pressure, 0.0));
    ASSERT_TRUE(grid.SetItemNoValue(g->pressure));
    ASSERT_TRUE(grid.SetItemNoValue(g->clearness));
    EXPECT_FALSE(grid.SetItemNoValue(g->city)) << "a text row has no such state";
    EXPECT_FALSE(grid.SetItemNoValue(g->summer)) << "nor has a category";
    EXPECT_EQ(grid.GetItemText(g->pressure), "");
    EXPECT_EQ(grid.GetItemText(g->clearness), "");
    EXPECT_FALSE(g->pressure->HasValue());
    EXPECT_EQ(dlg.m_dLinked, 0.0) << "the variable keeps what it holds";
    EXPECT_EQ(clearness, 4);

    // Nothing typed: the row stays empty and nobody is told.
    EXPECT_EQ(grid.UserEdit(g->pressure, ""), GridEditResult::Unchanged);
    EXPECT_EQ(grid.UserEdit(g->pressure, "  "), GridEditResult::Unchanged);
    EXPECT_FALSE(g->pressure->HasValue());
    EXPECT_EQ(grid.UserEdit(g->pressure, "x"), GridEditResult::NotANumber);
    EXPECT_TRUE(dlg.gridNotifications.empty());

    // A typed number is a value even where it equals the variable.
    EXPECT_EQ(grid.UserEdit(g->pressure, "0"), GridEditResult::Changed);
    EXPECT_EQ(grid.GetItemText(g->pressure), "0.00");
    ASSERT_EQ(dlg.gridNotifications.size(), 1u);
    EXPECT_EQ(dlg.gridNotifications[0].row, g->pressure);
    // Blank text on a row that has a value clears it only where the row may be cleared.
    EXPECT_EQ(grid.UserEdit(g->pressure, ""), GridEditResult::ValueRequired);
    EXPECT_TRUE(g->pressure->HasValue());

    // A value set by the program ends the state too.
    ASSERT_TRUE(grid.SetItemInteger(g->clearness, 4));
    EXPECT_EQ(grid.GetItemText(g->clearness), "4");
    EXPECT_TRUE(g->clearness->HasValue());
  });
  delete g;
}

TEST_F(PropertyGridTest, RefusedEditsLeaveRowAndVariableAndNotifyNobody) {
  CControlsTestDlg dlg;
  SampleGrid* g = nullptr;
  long clearness = 0;
  CString district;
  dlg.onInit = [&](CControlsTestDlg& d) {
    d.CreateGridOverHolder();
    g = new SampleGrid(d.m_grid);
    d.m_grid.LinkReal(g->pressure, &d.m_dLinked);
    d.m_grid.LinkInteger(g->clearness, &clearness);
    d.m_grid.LinkText(g->district, &district);
    d.m_grid.SetItemStyle(g->district, ItemDropDownList);
    for (const char* zone : {"严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区"})
      d.m_grid.AddChoice(g->district, zone);
    d.m_grid.SetItemStyle(g->city, ItemViewOnly);
  };
  RunOpen(dlg, [&] {
    CPropertyGrid& grid = dlg.m_grid;
    struct Case {
      CPropertyGridItem* row;
      const char* text;
      GridEditResult expected;
    };
    const Case cases[] = {
        {g->pressure, "abc", GridEditResult::NotANumber},
        {g->pressure, "", GridEditResult::ValueRequired},
        {g->pressure, " ", GridEditResult::ValueRequired},
        {g->pressure, "1.5x", GridEditResult::NotANumber},
        {g->pressure, "1,5", GridEditResult::NotANumber},
        {g->pressure, "nan", GridEditResult::NotANumber},
        {g->pressure, "inf", GridEditResult::NotANumber},
        {g->pressure, "1e999", GridEditResult::NotANumber},
        {g->clearness, "4.5", GridEditResult::NotANumber},
        {g->clearness, "99999999999999999999", GridEditResult::NotANumber},
        {g->district, "温和地区", GridEditResult::NotAChoice},
        {g->district, "寒冷地区 ", GridEditResult::NotAChoice},
        {g->city, "上海", GridEditResult::ViewOnly},
        {g->summer, "x", GridEditResult::IsCategory},
        {nullptr, "x", GridEditResult::NotInGrid},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(grid.UserEdit(c.row, c.text), c.expected) << "\"" << c.text << "\"";
      // The row keeps the reason for the view to show at the cell.
      if (grid.Owns(c.row) && !c.row->IsCategory()) {
        EXPECT_EQ(c.row->GetRefusal(), GridEditRefusalText(c.expected, c.row->GetKind())) << "\"" << c.text << "\"";
      }
    }
    EXPECT_EQ(g->pressure->GetRefusal(), "请输入数字");
    EXPECT_EQ(g->clearness->GetRefusal(), "请输入整数");
    EXPECT_EQ(g->district->GetRefusal(), "请从列表中选择");
    EXPECT_EQ(grid.GetItemText(g->pressure), "100090.00");
    EXPECT_EQ(dlg.m_dLinked, 100090.0);
    EXPECT_EQ(clearness, 4);
    EXPECT_EQ(district, "寒冷地区");
    EXPECT_EQ(grid.GetItemText(g->city), "北京");
    EXPECT_TRUE(dlg.gridNotifications.empty());

    // The accepted forms, for contrast; an accepted edit ends the row's refusal.
    EXPECT_EQ(grid.UserEdit(g->pressure, "+1e5"), GridEditResult::Changed);
    EXPECT_EQ(dlg.m_dLinked, 100000.0);
    EXPECT_EQ(g->pressure->GetRefusal(), "");
    EXPECT_EQ(grid.UserEdit(g->clearness, "-2"), GridEditResult::Changed);
    EXPECT_EQ(clearness, -2);
    EXPECT_EQ(grid.UserEdit(g->district, "夏热冬暖地区"), GridEditResult::Changed);
    EXPECT_EQ(district, "夏热冬暖地区");
    // No choices left: a drop-down row takes nothing.
    grid.ClearChoices(g->district);
    EXPECT_TRUE(g->district->GetChoices().empty());
    EXPECT_EQ(grid.UserEdit(g->district, "寒冷地区"), GridEditResult::NotAChoice);
    EXPECT_EQ(dlg.gridNotifications.size(), 3u);
  });
  delete g;
}

// Blank input on a number row that may be cleared leaves it without a value and tells the parent,
// as any change does; the variable keeps what it held (the dialog reads HasValue). A row that may
// not be cleared refuses and says why; the program's value ends the refusal.
TEST_F(PropertyGridTest, ClearingARowLeavesItWithoutAValueWhereThatIsAllowed) {
  CControlsTestDlg dlg;
  SampleGrid* g = nullptr;
  long clearness = -1;
  dlg.onInit = [&](CControlsTestDlg& d) {
    d.CreateGridOverHolder();
    g = new SampleGrid(d.m_grid);
    d.m_grid.LinkReal(g->pressure, &d.m_dLinked);
    d.m_grid.LinkInteger(g->clearness, &clearness);
  };
  RunOpen(dlg, [&] {
    CPropertyGrid& grid = dlg.m_grid;
    EXPECT_FALSE(g->pressure->IsNoValueAllowed()) << "a new row must keep its value";
    ASSERT_TRUE(grid.SetItemNoValueAllowed(g->pressure, TRUE));
    ASSERT_TRUE(grid.SetItemNoValueAllowed(g->clearness, TRUE));
    EXPECT_FALSE(grid.SetItemNoValueAllowed(g->city, TRUE)) << "a text row may always be empty";
    EXPECT_FALSE(grid.SetItemNoValueAllowed(g->summer, TRUE));

    EXPECT_EQ(grid.UserEdit(g->pressure, " "), GridEditResult::Changed);
    EXPECT_FALSE(g->pressure->HasValue());
    EXPECT_EQ(grid.GetItemText(g->pressure), "");
    EXPECT_EQ(dlg.m_dLinked, 100090.0) << "the variable keeps what it holds";
    EXPECT_EQ(g->pressure->GetRefusal(), "");
    ASSERT_EQ(dlg.gridNotifications.size(), 1u);
    EXPECT_EQ(dlg.gridNotifications[0].row, g->pressure);
    EXPECT_EQ(grid.UserEdit(g->pressure, ""), GridEditResult::Unchanged) << "cleared once";
    EXPECT_EQ(dlg.gridNotifications.size(), 1u);
    EXPECT_EQ(grid.UserEdit(g->clearness, ""), GridEditResult::Changed);
    EXPECT_FALSE(g->clearness->HasValue());
    EXPECT_EQ(clearness, 4);

    // A typed value gives it one again.
    EXPECT_EQ(grid.UserEdit(g->pressure, "100090"), GridEditResult::Changed);
    EXPECT_TRUE(g->pressure->HasValue());
    EXPECT_EQ(grid.GetItemText(g->pressure), "100090.00");

    // Not allowed: refused with its reason, which a value set by the program ends.
    ASSERT_TRUE(grid.SetItemNoValueAllowed(g->pressure, FALSE));
    EXPECT_EQ(grid.UserEdit(g->pressure, ""), GridEditResult::ValueRequired);
    EXPECT_TRUE(g->pressure->HasValue());
    EXPECT_EQ(g->pressure->GetRefusal(), "此项必须有数值，不能清除");
    ASSERT_TRUE(grid.SetItemReal(g->pressure, 99000.0));
    EXPECT_EQ(g->pressure->GetRefusal(), "");
    EXPECT_EQ(dlg.gridNotifications.size(), 3u);
  });
  delete g;
}

TEST_F(PropertyGridTest, SelectionExpansionThemeAndPaneAreKept) {
  CControlsTestDlg dlg;
  SampleGrid* g = nullptr;
  CPropertyGrid other;
  CPropertyGridItem* foreign = other.AppendCategory("别的");
  dlg.onInit = [&](CControlsTestDlg& d) {
    d.CreateGridOverHolder();
    g = new SampleGrid(d.m_grid);
  };
  RunOpen(dlg, [&] {
    CPropertyGrid& grid = dlg.m_grid;
    EXPECT_EQ(grid.GetSelectedItem(), nullptr);
    EXPECT_TRUE(grid.SelectItem(g->winterWind));
    EXPECT_EQ(grid.GetSelectedItem(), g->winterWind);
    EXPECT_FALSE(grid.SelectItem(foreign));
    EXPECT_EQ(grid.GetSelectedItem(), g->winterWind);

    EXPECT_FALSE(g->summer->IsExpanded());
    grid.ExpandItem(g->summer);
    EXPECT_TRUE(g->summer->IsExpanded());
    EXPECT_FALSE(g->winter->IsExpanded());

    EXPECT_TRUE(grid.IsExtraPaneShown());
    grid.ShowExtraPane(FALSE);
    EXPECT_FALSE(grid.IsExtraPaneShown());
    grid.ApplyTheme(GridThemeOffice);
    EXPECT_EQ(grid.GetTheme(), GridThemeOffice);
    grid.ApplyTheme(77);
    EXPECT_EQ(grid.GetTheme(), GridThemeDefault);
  });
  delete g;
}

}  // namespace
