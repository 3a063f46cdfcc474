#include "PlainDialog.h"

#include <gtk/gtk.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "vurorozod/QVDBGlobalSetting.h"

namespace vdvbench {
namespace {

void Check(bool ok, const std::string& what, sqlite3* db = nullptr) {
  if (!ok) {
    std::fprintf(stderr, "bench_wx: the plain dialog: %s%s%s\n", what.c_str(), db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
  }
}

struct Row {
  long long id, parent;
  std::string name;
};

// The rows of an ordered scan: id, parent (0 for countries) and name.
std::vector<Row> Scan(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, sql, db);
  const int nameColumn = sqlite3_column_count(statement) - 1;
  std::vector<Row> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(statement, nameColumn);
    rows.push_back({sqlite3_column_int64(statement, 0), nameColumn == 2 ? sqlite3_column_int64(statement, 1) : 0,
                    name ? reinterpret_cast<const char*>(name) : ""});
  }
  sqlite3_finalize(statement);
  return rows;
}

// Closes the dialog once it is on the screen and has been painted.
class CloseWhenPainted : public wxTimer {
 public:
  explicit CloseWhenPainted(wxDialog& dialog) : m_dialog(dialog), m_painted(&dialog) {}

 private:
  void Notify() override {
    if (!m_dialog.IsShownOnScreen() || !gtk_widget_get_mapped(m_dialog.GetHandle()) || !m_painted.Done()) return;
    Stop();
    m_dialog.EndModal(wxID_CANCEL);
  }
  wxDialog& m_dialog;
  FirstPaint m_painted;
};

}  // namespace

namespace {
gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer painted) {
  *static_cast<bool*>(painted) = true;
  return FALSE;
}
}  // namespace

FirstPaint::FirstPaint(wxWindow* window) : m_widget(window->GetHandle()) {
  m_handler = g_signal_connect_after(G_OBJECT(m_widget), "draw", G_CALLBACK(OnDrawn), &m_painted);
}

FirstPaint::~FirstPaint() { g_signal_handler_disconnect(G_OBJECT(m_widget), m_handler); }

PlainOpen OpenPlainDialog(const std::string& path, long long cityId) {
  const auto start = std::chrono::steady_clock::now();
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK, "open", db);
  const std::vector<Row> countries = Scan(db, "select Id,Name from " + settings->GetCountryTableName().str() + " order by Id");
  const std::vector<Row> provinces =
      Scan(db, "select Id,CId,Name from " + settings->GetProvinceTableName().str() + " order by CId,Id");
  const std::vector<Row> cities = Scan(db, "select Id,PId,Name from " + settings->GetCityTableName().str() + " order by PId,Id");
  std::vector<double> values;
  {
    sqlite3_stmt* row = nullptr;
    const std::string sql = "select * from " + settings->GetWeatherTableName().str() + " where CId=? order by ID";
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &row, nullptr) == SQLITE_OK, sql, db);
    sqlite3_bind_int64(row, 1, cityId);
    if (sqlite3_step(row) == SQLITE_ROW) {
      for (int c = 2; c < sqlite3_column_count(row); ++c) values.push_back(sqlite3_column_double(row, c));
    }
    sqlite3_finalize(row);
  }
  sqlite3_close(db);

  PlainOpen open;
  {
    wxDialog dialog(nullptr, wxID_ANY, wxString::FromUTF8("气象参数管理器"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto at = [&](int x, int y) { return dialog.ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [&](int w, int h) { return dialog.ConvertDialogToPixels(wxSize(w, h)); };
    dialog.SetClientSize(size(390, 364));
    new wxStaticBox(&dialog, wxID_ANY, wxString::FromUTF8("数据来源"), at(7, 7), size(174, 45));
    new wxStaticBox(&dialog, wxID_ANY, wxString::FromUTF8("城市"), at(7, 54), size(174, 280));
    new wxStaticBox(&dialog, wxID_ANY, wxString::FromUTF8("气象参数"), at(187, 7), size(196, 327));
    auto* code = new wxRadioButton(&dialog, wxID_ANY, wxString::FromUTF8("《采暖通风与空气调节设计规范》"), at(14, 19),
                                   size(166, 10), wxRB_GROUP);
    new wxRadioButton(&dialog, wxID_ANY, wxString::FromUTF8("《实用供热空调设计手册》第二版"), at(14, 35), size(136, 10));
    code->SetValue(true);
    for (int k = 0; k < 4; ++k) new wxButton(&dialog, wxID_ANY, wxEmptyString, at(103 + 18 * k, 314), size(18, 16));
    auto* ok = new wxButton(&dialog, wxID_OK, wxString::FromUTF8("确定"), at(272, 343), size(50, 14));
    new wxButton(&dialog, wxID_CANCEL, wxString::FromUTF8("取消"), at(333, 343), size(50, 14));
    ok->SetDefault();
    new wxStaticText(&dialog, wxID_ANY,
                     wxString::FromUTF8("注意：由于《实用供热空调设计手册》第二版中增加了一些规范中所没有的城市，因此这些城市在规范版"
                                        "的数据中都是0，选用时请注意。\n2003版的规范沿用2001版的气象参数数据。"),
                     at(7, 337), size(263, 25));
    new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("来源：GB 50736-2012"), at(194, 295), size(182, 33));

    auto* grid = new wxPropertyGrid(&dialog, wxID_ANY, at(194, 20), size(182, 272), wxPG_SPLITTER_AUTO_CENTER);
    for (int category = 0; category < 5; ++category) {
      grid->Append(new wxPropertyCategory(wxString::FromUTF8("参数") + wxString::Format("%d", category + 1)));
      for (int k = 0; k < 9; ++k) {
        const std::size_t index = static_cast<std::size_t>(category * 9 + k);
        grid->Append(new wxFloatProperty(wxString::Format("%d", static_cast<int>(index + 1)), wxPG_LABEL,
                                         values.empty() ? 0.0 : values[index % values.size()]));
      }
    }

    auto* tree = new wxTreeCtrl(&dialog, wxID_ANY, at(14, 64), size(160, 247),
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    const wxTreeItemId root = tree->AddRoot(wxString::FromUTF8("*全部地区*"));
    ++open.treeItems;
    long long cityProvince = 0;
    for (const Row& city : cities)
      if (city.id == cityId) cityProvince = city.parent;
    const bool everyCity = cities.size() <= 1000;
    std::unordered_map<long long, wxTreeItemId> countryItems, provinceItems;
    for (const Row& country : countries) {
      countryItems[country.id] = tree->AppendItem(root, wxString::FromUTF8(country.name.c_str()));
      ++open.treeItems;
    }
    for (const Row& province : provinces) {
      const auto country = countryItems.find(province.parent);
      if (country == countryItems.end()) continue;
      provinceItems[province.id] = tree->AppendItem(country->second, wxString::FromUTF8(province.name.c_str()));
      ++open.treeItems;
    }
    wxTreeItemId selected;
    long long lastParent = -1;
    for (const Row& city : cities) {
      const auto province = provinceItems.find(city.parent);
      if (province == provinceItems.end()) continue;
      if (!everyCity && city.parent != cityProvince) {
        if (city.parent != lastParent) tree->SetItemHasChildren(province->second, true);
        lastParent = city.parent;
        continue;
      }
      const wxTreeItemId item = tree->AppendItem(province->second, wxString::FromUTF8(city.name.c_str()));
      ++open.treeItems;
      if (city.id == cityId) selected = item;
    }
    tree->Expand(root);
    if (selected.IsOk()) {
      tree->EnsureVisible(selected);
      tree->SelectItem(selected);
    }

    CloseWhenPainted closer(dialog);
    closer.Start(1);
    dialog.ShowModal();
  }  // the dialog and its controls destroyed
  open.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return open;
}

}  // namespace vdvbench
