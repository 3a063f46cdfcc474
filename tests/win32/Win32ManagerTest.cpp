// The module's manager and editor on the system's windows under Wine, driven by real keys and
// clicks (SendInput) on a database of the sample catalogue: open the manager on a city, move with
// the keyboard, type a value into the editor, a refused value, OK hands the chosen record back,
// Cancel hands nothing back. Screenshots of the windows go to the test's screenshot folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "entry/ShowWeatherDlg.h"
#include "entry/vodiduvor.h"
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "res/resource.h"
#include "Win32TestSupport.h"
#include "zovo/WeatherColumns.h"

namespace {

using vdv_test::Win32Script;

constexpr UINT kManager = IDD_WEATHER_MANAGER;
constexpr UINT kEditor = IDD_WEATHER_CHILD;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A catalogue file of the sample cities of its own for each test, made and read through the
// module as a host does.
class Win32ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VDV_START_WIN32_OR_SKIP(m_win32);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_path = std::filesystem::temp_directory_path() / ("vdv-win32-manager-" + std::to_string(stamp) + ".db");
    std::vector<host::WeatherCsvRow> rows;
    host::WeatherCsvError csvError;
    ASSERT_TRUE(host::ReadWeatherCsv(ReadFile(std::string(VDV_SOURCE_DIR) + "/data/sample-cities.csv"), rows, csvError))
        << csvError.message;
    std::string error;
    const std::string uri = "sqlite:" + m_path.generic_string();
    Ostrel::CADODatabase* db = host::OpenCatalogue(&uri, error);
    ASSERT_NE(db, nullptr) << error;
    host::ImportCounts counts;
    ASSERT_TRUE(host::ImportWeatherRows(*db, rows, 0, counts, error)) << error;
    m_guangzhou = CityId("广东", "广州");
    m_shenzhen = CityId("广东", "深圳");
    ASSERT_GT(m_guangzhou, 0);
    ASSERT_GT(m_shenzhen, 0);
    m_scope = std::make_unique<CWindowBackendScope>(*m_win32);
    m_win32->ClearMessageBoxes();
  }
  void TearDown() override {
    m_scope.reset();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m_path.string() + suffix, ignored);
  }

  long CityId(const std::string& province, const std::string& city) {
    std::string error;
    const long id = host::FindCityId({"中国", province, city}, error);
    EXPECT_GT(id, 0) << error;
    return id;
  }
  // The city's record as the host would get it from the design-code table (pressures in Pa).
  CVODiduvorData Stored(long city) {
    CVODiduvorData record;
    std::string error;
    EXPECT_TRUE(host::ConfirmedRecordOf(city, 0, record, error)) << error;
    return record;
  }
  // Whether the city's design-code row holds a value in column.
  bool HoldsValue(long city, const char* column) {
    CVODiduvorData record;
    std::string error;
    host::StoredValues stored;
    EXPECT_TRUE(host::ConfirmedRecordOf(city, 0, record, error, &stored)) << error;
    const Quelmor::WeatherColumn* found = Quelmor::FindWeatherColumn(column);
    return found != nullptr && stored.hasRow && !stored.missing.test(Quelmor::WeatherColumnIndex(*found));
  }

  afxwin32::CWin32DialogView* Manager() { return vdv_test::FindDialogView(*m_win32, kManager); }
  afxwin32::CWin32DialogView* Editor() { return vdv_test::FindDialogView(*m_win32, kEditor); }
  static afxwin32::CWin32GridView* Grid(afxwin32::CWin32DialogView* dialog) {
    return vdv_test::FindControlViewAs<afxwin32::CWin32GridView>(dialog, IDC_WEATHER_GRID);
  }
  CTreeCtrl* Tree() {
    auto* view = vdv_test::FindControlViewAs<afxwin32::CWin32TreeView>(Manager(), IDC_TREE_CITY);
    return view != nullptr ? view->TreeModel() : nullptr;
  }
  CString SelectedCity() {
    CTreeCtrl* tree = Tree();
    return tree != nullptr && tree->GetSelectedItem() != nullptr ? tree->GetItemText(tree->GetSelectedItem()) : CString();
  }
  static CPropertyGridItem* Row(afxwin32::CWin32DialogView* dialog, const char* caption) {
    afxwin32::CWin32GridView* grid = Grid(dialog);
    return grid != nullptr && grid->GridModel() != nullptr ? grid->GridModel()->FindItemByCaption(caption) : nullptr;
  }
  // What the native grid shows in a row (the model's text, as handed to the window).
  static std::string Shown(afxwin32::CWin32DialogView* dialog, const char* caption) {
    CPropertyGridItem* row = Row(dialog, caption);
    return row != nullptr ? std::string(row->GetValueText().GetString()) : std::string("<no row>");
  }
  afxwin32::NativeWindow GridEditor(afxwin32::CWin32DialogView* dialog) {
    return Grid(dialog) != nullptr ? afxwin32::native::GridEditor(Grid(dialog)->Window()) : nullptr;
  }

  CWin32WindowBackend* m_win32 = nullptr;
  std::filesystem::path m_path;
  std::unique_ptr<CWindowBackendScope> m_scope;
  long m_guangzhou = 0;
  long m_shenzhen = 0;
};

// Opened on Guangzhou, Down in the tree moves to Shenzhen, and Enter (OK) hands Shenzhen's record
// to the host.
TEST_F(Win32ManagerTest, OpensOnTheCityMovesWithTheKeyboardAndOkHandsBackTheRecord) {
  Win32Script script(*m_win32);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager) && SelectedCity() == "广州"; }, [&] {
    EXPECT_EQ(afxwin32::native::GetText(Manager()->Window()), "气象参数管理器");
    EXPECT_EQ(Shown(Manager(), "城市"), "广州");
    EXPECT_GE(afxwin32::native::GridCaptionWidth(Grid(Manager())->Window()),
              afxwin32::native::GridWidestCaption(Grid(Manager())->Window()))
        << "every caption shows whole, with its unit";
    for (const char* pressure : {"夏季大气压(Pa)", "冬季大气压(Pa)"}) {
      EXPECT_FALSE(afxwin32::native::GridValueCut(Grid(Manager())->Window(), Grid(Manager())->IndexOf(Row(Manager(), pressure))))
          << pressure << " " << Shown(Manager(), pressure) << " is cut short";
    }
    EXPECT_TRUE(script.Screenshot(kManager, "win32-manager-guangzhou.bmp"));
    auto* tree = vdv_test::FindControlView(Manager(), IDC_TREE_CITY);
    afxwin32::native::SetFocus(tree->Window());
    script.PressKey("Down");
  });
  script.Then("Down selected Shenzhen and the grid shows it", [&] { return SelectedCity() == "深圳" && Shown(Manager(), "城市") == "深圳"; },
              [&] { script.PressKey("Return"); });
  // The sample's Shenzhen lacks a value load calculations need: OK asks first, Cancel the default.
  script.Then("the missing value is asked about", [&] { return script.MessageBoxShown(); }, [&] {
    EXPECT_NE(script.MessageBoxText().find("[深圳]"), std::string::npos) << script.MessageBoxText();
    // The system's box draws its Chinese whole (the test prefix's message font).
    std::string face;
    int pixels = 0;
    ASSERT_TRUE(vdv_test::win32::MessageBoxFont(m_win32->Impl().OpenMessageBox(), face, pixels));
    EXPECT_GE(vdv_test::win32::LongestInkColumnAtPixels(face, pixels, "中") * 4, pixels * 3) << face << " at " << pixels << " pixels";
    EXPECT_TRUE(script.Screenshot(kManager, "win32-manager-missing-values.bmp"));
    script.ClickMessageBoxButton(IDOK);
  });
  script.Start();
  CVODiduvorData data;
  const int result = Quelmor::ShowWeatherDlgById(m_guangzhou, data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  ASSERT_EQ(m_win32->MessageBoxes().size(), 1u);
  EXPECT_EQ(m_win32->MessageBoxes()[0].defaultButton, IDCANCEL) << "a question has Cancel as its default";
  EXPECT_EQ(m_win32->MessageBoxes()[0].answer, IDOK);
  EXPECT_EQ(data.CId, m_shenzhen);
  EXPECT_EQ(data.CityName, CString("深圳"));
  EXPECT_DOUBLE_EQ(data.XjDqy, Stored(m_shenzhen).XjDqy) << "the record holds Shenzhen's stored values";
  EXPECT_NE(data.XjDqy, Stored(m_guangzhou).XjDqy);
}

// The city the manager shows stands out in the tree while the keyboard is elsewhere (on OK when
// the manager opens, or on the data-source button just clicked): the system would draw it in the
// dialog's face, hardly to be told from the white tree.
TEST_F(Win32ManagerTest, TheShownCityStandsOutInTheTreeWhileTheKeyboardIsElsewhere) {
  auto selectionFace = [&] {
    CTreeCtrl* tree = Tree();
    afxwin32::native::Rect label;
    auto* view = vdv_test::FindControlView(Manager(), IDC_TREE_CITY);
    if (tree == nullptr || view == nullptr ||
        !afxwin32::native::TreeItemScreenRect(view->Window(), reinterpret_cast<std::uintptr_t>(tree->GetSelectedItem()), label)) {
      ADD_FAILURE() << "the selected item is not on the screen";
      return 0u;
    }
    return vdv_test::win32::MostCommonColour(label.left, label.top, label.right, label.bottom);
  };
  auto standsOut = [&](const char* when) {
    const unsigned face = selectionFace();
    const unsigned window = vdv_test::win32::SystemColour(5);  // COLOR_WINDOW
    int difference = 0;
    for (int shift : {0, 8, 16}) {
      difference = std::max(difference, std::abs(static_cast<int>((face >> shift) & 0xFF) - static_cast<int>((window >> shift) & 0xFF)));
    }
    EXPECT_GE(difference, 40) << when << ": the selection's face " << std::hex << face << " is too near the tree's " << window;
    EXPECT_FALSE(vdv_test::win32::HasFocus(vdv_test::FindControlView(Manager(), IDC_TREE_CITY)->Window())) << when;
  };
  Win32Script script(*m_win32);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager) && SelectedCity() == "广州"; }, [&] {
    standsOut("opened");
    EXPECT_TRUE(script.Screenshot(kManager, "win32-manager-selection-without-keyboard.bmp"));
    script.ClickControl(kManager, IDC_RAD_TWO);
  });
  script.Then("the handbook's table is shown", [&] { return Manager()->Model()->IsDlgButtonChecked(IDC_RAD_TWO) != 0; }, [&] {
    EXPECT_EQ(SelectedCity(), "广州");
    standsOut("after the data source was switched");
    script.PressKey("Escape");
  });
  script.Start();
  CVODiduvorData data;
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(m_guangzhou, data), 0);
  script.ExpectFinished();
}

// With a province selected, modify and copy are disabled: their buttons show their icons greyed,
// the button's face around them, not a grey square (the system draws a disabled icon from its
// mask).
TEST_F(Win32ManagerTest, TheDisabledButtonsShowTheirIconsGreyedNotASquare) {
  Win32Script script(*m_win32);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager) && SelectedCity() == "广州"; },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Tree()->GetParentItem(Tree()->GetSelectedItem())); });
  script.Then("Guangdong is selected and modify and copy are disabled", [&] {
    auto* modify = vdv_test::FindControlView(Manager(), IDC_BTN_MODIFY);
    return SelectedCity() == "广东" && modify != nullptr && !afxwin32::native::IsEnabled(modify->Window());
  }, [&] {
    for (int id : {IDC_BTN_MODIFY, IDC_BTN_COPY}) {
      auto* button = vdv_test::FindControlView(Manager(), id);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(afxwin32::native::IsEnabled(button->Window())) << id;
      const afxwin32::native::Rect shown = afxwin32::native::WindowRect(button->Window());
      const int x = (shown.left + shown.right) / 2;
      const int y = (shown.top + shown.bottom) / 2;
      // The 16-pixel icon: about half of the pages' pixels and most of the pencil's are transparent.
      EXPECT_GT(vdv_test::win32::ShareOfColour(x - 8, y - 8, x + 8, y + 8, vdv_test::win32::SystemColour(15)), 0.25)  // COLOR_BTNFACE
          << "button " << id << " shows a square where its icon's transparent pixels are";
    }
    EXPECT_TRUE(script.Screenshot(kManager, "win32-manager-province-selected.bmp"));
    script.PressKey("Escape");
  });
  script.Start();
  CVODiduvorData data;
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(m_guangzhou, data), 0);
  script.ExpectFinished();
}

// In the editor a typed value replaces the cell's text and is stored; letters are refused with a
// reason and leave the stored value as it was; Cancel in the manager hands nothing back.
TEST_F(Win32ManagerTest, EditorStoresATypedValueRefusesLettersAndCancelHandsNothingBack) {
  const char* caption = "夏季大气压(Pa)";
  Win32Script script(*m_win32);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager) && SelectedCity() == "广州"; },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open on Guangzhou", [&] { return script.DialogShown(kEditor); }, [&] {
    EXPECT_EQ(afxwin32::native::GetText(Editor()->Window()), "修改:[中国][广东][广州]");
    EXPECT_GE(afxwin32::native::GridCaptionWidth(Grid(Editor())->Window()),
              afxwin32::native::GridWidestCaption(Grid(Editor())->Window()));
    EXPECT_TRUE(script.Screenshot(kEditor, "win32-editor-guangzhou.bmp"));
    script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), caption));
  });
  script.Then("the pressure can be typed", [&] { return GridEditor(Editor()) != nullptr; }, [&] {
    script.TypeText("101234.5");
    script.PressKey("Return");
  });
  script.Then("the editor's row holds the typed pressure", [&] { return Shown(Editor(), caption) == "101234.50"; },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), caption)); });
  script.Then("the pressure can be typed again", [&] { return GridEditor(Editor()) != nullptr; }, [&] {
    script.TypeText("1o1000");
    script.PressKey("Return");
  });
  script.Then("the letter is refused with a reason", [&] { return !afxwin32::native::GridRefusal(Grid(Editor())->Window()).empty(); }, [&] {
    EXPECT_EQ(afxwin32::native::GridRefusal(Grid(Editor())->Window()), "请输入数字");
    EXPECT_NE(GridEditor(Editor()), nullptr) << "the refused typing stays open";
    EXPECT_EQ(Shown(Editor(), caption), "101234.50");
    EXPECT_TRUE(script.Screenshot(kEditor, "win32-editor-refused.bmp"));
    script.ClickControl(kEditor, IDOK);  // refused typing: OK does not act on the old value
  });
  script.Then("the editor stays open", [&] { return script.DialogShown(kEditor); }, [&] { script.PressKey("Escape"); });
  script.Then("Escape took the typing back", [&] { return GridEditor(Editor()) == nullptr; }, [&] {
    EXPECT_EQ(Row(Editor(), caption)->GetRefusal(), CString()) << "the refusal is over";
    script.ClickGridCaption(kEditor, IDC_WEATHER_GRID, Row(Editor(), "空调室外湿球温度(℃)"));
  });
  script.Then("the wet bulb's row is selected", [&] { return Grid(Editor())->GridModel()->GetSelectedItem() == Row(Editor(), "空调室外湿球温度(℃)"); },
              [&] { script.PressKey("Delete"); });
  script.Then("Delete cleared the wet bulb", [&] { return Shown(Editor(), "空调室外湿球温度(℃)").empty(); },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the editor closed and the manager shows the stored row",
              [&] { return script.DialogShown(kManager) && Shown(Manager(), caption) == "101234.50"; },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  data.CityName = "unchanged";
  const int result = Quelmor::ShowWeatherDlgById(m_guangzhou, data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(data.CityName, CString("unchanged")) << "Cancel writes nothing into the host's record";
  EXPECT_NEAR(Stored(m_guangzhou).XjDqy, 101234.5, 1e-6) << "the typed pressure is stored";
  EXPECT_FALSE(HoldsValue(m_guangzhou, "XjKtSwSqWd")) << "the cleared wet bulb is stored as no value";
  EXPECT_TRUE(HoldsValue(m_guangzhou, "XjKtSwGqWd"));
}

// The manager's window made larger (as the system does when the user drags its frame: Wine on a
// display without a window manager cannot drag one) gives the grid the room: the model places the
// controls, the native windows follow. Made smaller than its template, it keeps the template's size.
TEST_F(Win32ManagerTest, ALargerManagerGivesTheGridTheRoomAndNoneIsSmallerThanItsTemplate) {
  Win32Script script(*m_win32);
  CRect templateClient;
  CRect gridBefore;
  auto corner = [&](int dx, int dy) {
    afxwin32::native::Rect frame = afxwin32::native::WindowRect(Manager()->Window());
    frame.right += dx;
    frame.bottom += dy;
    afxwin32::native::MoveWindow(Manager()->Window(), frame);
  };
  auto gridModel = [&] { return Grid(Manager())->Model()->GetModelRect(); };
  script.Then("the manager is on the screen", [&] { return script.DialogShown(kManager); }, [&] {
    Manager()->Model()->GetClientRect(&templateClient);
    gridBefore = gridModel();
    corner(200, 160);
  });
  script.Then("the manager is larger", [&] {
    CRect client;
    Manager()->Model()->GetClientRect(&client);
    return client.Width() > templateClient.Width() + 150 && client.Height() > templateClient.Height() + 120;
  }, [&] {
    const CRect grid = gridModel();
    EXPECT_GT(grid.Width(), gridBefore.Width() + 150) << "the grid takes the room";
    EXPECT_GT(grid.Height(), gridBefore.Height() + 120);
    const afxwin32::native::Rect shown = afxwin32::native::ChildRect(Grid(Manager())->Window());
    EXPECT_EQ(shown.left, grid.left);
    EXPECT_EQ(shown.right, grid.right) << "the native grid stands where the model placed it";
    EXPECT_EQ(shown.bottom, grid.bottom);
    const afxwin32::native::Rect client = afxwin32::native::ClientRect(Manager()->Window());
    CRect modelClient;
    Manager()->Model()->GetClientRect(&modelClient);
    EXPECT_EQ(client.Width(), modelClient.Width());
    EXPECT_EQ(client.Height(), modelClient.Height());
    EXPECT_TRUE(script.Screenshot(kManager, "win32-manager-larger.bmp"));
    corner(-600, -600);
  });
  script.Then("the manager is back at its template's size", [&] {
    CRect client;
    Manager()->Model()->GetClientRect(&client);
    return client.Width() == templateClient.Width() && client.Height() == templateClient.Height();
  }, [&] {
    EXPECT_EQ(gridModel(), gridBefore);
    const afxwin32::native::Rect client = afxwin32::native::ClientRect(Manager()->Window());
    EXPECT_EQ(client.Width(), templateClient.Width()) << "the window took the model's size again";
    EXPECT_EQ(client.Height(), templateClient.Height());
    script.PressKey("Escape");
  });
  script.Start();
  CVODiduvorData data;
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(m_guangzhou, data), 0);
  script.ExpectFinished();
}

// A host of the C interface picks a city in the real window, modal to a window of its own: the
// manager is owned by the host's window, which cannot be used meanwhile, and the city chosen with
// the keyboard comes back with its values and their flags.
TEST_F(Win32ManagerTest, TheCInterfacesPickerIsModalToTheHostsWindowAndHandsBackTheChosenCity) {
  m_scope.reset();  // the picker chooses its backend as an entry point does: the Win32 one
  const std::string uri = "sqlite:" + m_path.generic_string();
  vdv_catalogue* catalogue = nullptr;
  ASSERT_EQ(vdv_open(uri.c_str(), &catalogue), VDV_OK) << vdv_message(catalogue);
  afxwin32::NativeWindow host = vdv_test::win32::CreateHostWindow("负荷计算");
  ASSERT_NE(host, nullptr);
  Win32Script script(*m_win32);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager) && SelectedCity() == "广州"; }, [&] {
    EXPECT_EQ(vdv_test::win32::OwnerOf(Manager()->Window()), host) << "the host's window owns the manager";
    EXPECT_FALSE(afxwin32::native::IsEnabled(host)) << "the host's window waits while the manager is open";
    afxwin32::native::SetFocus(vdv_test::FindControlView(Manager(), IDC_TREE_CITY)->Window());
    script.PressKey("Down");
  });
  script.Then("Shenzhen is selected", [&] { return SelectedCity() == "深圳"; }, [&] { script.PressKey("Return"); });
  script.Then("the missing value is asked about", [&] { return script.MessageBoxShown(); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Start();
  vdv_record record{};
  record.struct_size = sizeof record;
  const vdv_status status = vdv_pick(catalogue, m_guangzhou, VDV_SOURCE_DESIGN_CODE, reinterpret_cast<uintptr_t>(host), &record);
  script.ExpectFinished();
  EXPECT_EQ(status, VDV_OK) << vdv_message(catalogue);
  EXPECT_EQ(record.CId, m_shenzhen);
  EXPECT_STREQ(record.CityName, "深圳");
  EXPECT_EQ(record.XjDqy.has_value, 1);
  EXPECT_DOUBLE_EQ(record.XjDqy.value, Stored(m_shenzhen).XjDqy);
  EXPECT_TRUE(afxwin32::native::IsEnabled(host)) << "the host's window is usable again";
  vdv_test::win32::DestroyHostWindow(host);
  vdv_close(catalogue);
}

}  // namespace
