#pragma once
// The fixture of the window tests of the manager and its editor: a sample database (the 13
// sample cities in the design-code table with their heating temperatures, a handbook row for
// Guangzhou of four values), the host's icons, the wx backend current, and access to the real
// windows of the two dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "entry/ShowWeatherDlg.h"
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "res/resource.h"
#include "support/TempDatabase.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "WxTestSupport.h"

namespace vdv_test {

constexpr UINT kManager = IDD_WEATHER_MANAGER;
constexpr UINT kEditor = IDD_WEATHER_CHILD;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, not an error.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WxManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VDV_START_WX_OR_SKIP(m_wx);
    m_db = std::make_unique<vdv_test::TempDatabase>(vdv_test::Backend::SQLite);
    ASSERT_TRUE(m_db->IsReady());
    LoadSample();
    m_scope = std::make_unique<CWindowBackendScope>(*m_wx);
    // Tests count the boxes from zero, so any recorded earlier must go.
    m_wx->ClearMessageBoxes();
  }
  void TearDown() override {
    // Also runs when SetUp stopped early; resetting an empty pointer does nothing.
    m_scope.reset();
    m_db.reset();
  }

  // The sample catalogue in the design-code table, and a handbook row for Guangzhou.
  void LoadSample() {
    std::vector<host::WeatherCsvRow> rows;
    host::WeatherCsvError csvError;
    ASSERT_TRUE(host::ReadWeatherCsv(ReadFile(std::string(VDV_SOURCE_DIR) + "/data/sample-cities.csv"), rows, csvError))
        << csvError.message;
    std::string error;
    std::string uri = m_db->Uri();
    Ostrel::CADODatabase* db = host::OpenCatalogue(&uri, error);
    ASSERT_NE(db, nullptr) << error;
    host::ImportCounts counts;
    ASSERT_TRUE(host::ImportWeatherRows(*db, rows, 0, counts, error)) << error;
    ASSERT_EQ(counts.citiesAdded, 13);
    // The sample gives no heating temperature; with it every city has the values a load
    // calculation needs, so that OK hands a city over without asking.
    std::vector<host::WeatherCsvRow> heating;
    ASSERT_TRUE(host::ReadWeatherCsv(ReadFile(std::string(VDV_SOURCE_DIR) + "/tests/support/sample-heating.csv"), heating,
                                     csvError))
        << csvError.message;
    host::ImportCounts heated;
    ASSERT_TRUE(host::ImportWeatherRows(*db, heating, 0, heated, error)) << error;
    m_guangzhou = CityId("广州");
    m_shenzhen = CityId("深圳");
    m_beijing = CityId("北京");
    m_db->AddWeather(m_guangzhou, {{"JD", 113.26}, {"WD", 23.13}, {"XjDqy", 1010.0}, {"DistrictCode", 5}}, true);
  }

  long long CityId(const std::string& name) {
    return m_db->Integer("select Id from " + vdv_test::TempDatabase::CityTable() + " where Name = ?", {name});
  }
  // The column is pasted into the SQL because a placeholder can stand for a value but not for a
  // column name.
  double HandbookValue(long long city, const std::string& column) {
    return m_db->Real("select " + column + " from " + vdv_test::TempDatabase::WeatherNewTable() + " where CId = " +
                      std::to_string(city));
  }

  afxwx::CWxDialogView* Manager() { return vdv_test::FindDialogView(*m_wx, kManager); }
  afxwx::CWxDialogView* Editor() { return vdv_test::FindDialogView(*m_wx, kEditor); }
  afxwx::CWxTreeView* Tree() { return vdv_test::FindControlViewAs<afxwx::CWxTreeView>(Manager(), IDC_TREE_CITY); }
  CTreeCtrl* TreeModel() { return Tree() ? dynamic_cast<CTreeCtrl*>(Tree()->Model()) : nullptr; }
  // Both dialogs use the same grid id, so the caller has to say which dialog is meant.
  static afxwx::CWxGridView* Grid(afxwx::CWxDialogView* dialog) {
    return vdv_test::FindControlViewAs<afxwx::CWxGridView>(dialog, IDC_WEATHER_GRID);
  }
  static CPropertyGridItem* Row(afxwx::CWxDialogView* dialog, const char* caption) {
    auto* grid = Grid(dialog) ? dynamic_cast<CPropertyGrid*>(Grid(dialog)->Model()) : nullptr;
    return grid ? grid->FindItemByCaption(caption) : nullptr;
  }
  // What the grid shows in a row.
  static std::string Shown(afxwx::CWxDialogView* dialog, const char* caption) {
    CPropertyGridItem* row = Row(dialog, caption);
    wxPGProperty* property = row ? Grid(dialog)->FindViewRow(row) : nullptr;
    // A missing row gives a text that fails a comparison legibly instead of a null dereference.
    return property ? std::string(property->GetValueAsString().utf8_str()) : std::string("<no row>");
  }
  // The tree item of a path of names below the root item.
  HTREEITEM Item(std::initializer_list<const char*> path) {
    // Takes the first exact match at each level; {"中国", "广东"} goes from the root to China, then to
    // Guangdong. An empty path gives the root, an unknown name null.
    CTreeCtrl* tree = TreeModel();
    if (tree == nullptr) return nullptr;
    HTREEITEM item = tree->GetRootItem();
    for (const char* name : path) {
      HTREEITEM child = tree->GetChildItem(item);
      while (child != nullptr && tree->GetItemText(child) != name) child = tree->GetNextSiblingItem(child);
      if (child == nullptr) return nullptr;
      item = child;
    }
    return item;
  }
  CString SelectedText() {
    CTreeCtrl* tree = TreeModel();
    // Without a tree or a selection the text is empty, so comparing it with a city name is simply
    // false.
    return tree && tree->GetSelectedItem() ? tree->GetItemText(tree->GetSelectedItem()) : CString();
  }
  CQvUiWeatherManagerDlg* ManagerModel() { return Manager() ? dynamic_cast<CQvUiWeatherManagerDlg*>(Manager()->Model()) : nullptr; }
  bool BoxShown(UiScript& script, const char* text) {
    // The order matters: the top box is read only once one is known to be shown.
    return script.MessageBoxShown() && script.TopMessageBox()->Request().text == text;
  }
  void SaveShot(wxWindow* window, const std::string& name, vdv_test::ImageStats* stats) {
    wxImage shot = vdv_test::CaptureWindow(window);
    // On failure this returns at once and leaves *stats as the caller passed it.
    ASSERT_TRUE(shot.IsOk());
    *stats = vdv_test::AnalyseImage(shot);
    EXPECT_TRUE(shot.SaveFile(vdv_test::ScreenshotDir() + "/" + name, wxBITMAP_TYPE_PNG));
  }

  CWxWindowBackend* m_wx = nullptr;
  std::unique_ptr<vdv_test::TempDatabase> m_db;
  std::unique_ptr<CWindowBackendScope> m_scope;
  long long m_guangzhou = 0;
  long long m_shenzhen = 0;
  long long m_beijing = 0;
};

}  // namespace vdv_test
