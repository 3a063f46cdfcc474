#include "ui/QvUiWeatherChildDlg.h"

#include <cmath>

#include "records/CityWeatherStore.h"
#include "records/NameText.h"
#include "records/StoreFailure.h"
#include "records/WeatherValueChecks.h"
#include "res/resource.h"
#include "ui/WeatherGridLayout.h"
#include "zovo/WeatherColumns.h"

namespace {

constexpr const char* kDatabaseError = "操作数据库时出错！";
constexpr const char* kWriterBusy = "数据库正被其他程序写入，请稍后再试！";
constexpr const char* kCommitUnknown = "数据库连接在保存时中断，无法确定是否已保存！";

// What a failed store says first: another writer holds the store, the commit's outcome is not
// known, or a failure of the store; the reason follows on a line of its own.
const char* StoreFailureText(const Quelmor::CityWeatherStoreResult& stored) {
  if (stored.writerLockBusy) return kWriterBusy;
  using Failure = Ostrel::CADODatabase::Failure;
  if (Ostrel::CADODatabase::KindOfFailure(stored.failure) == Failure::CommitUnknown) return kCommitUnknown;
  return kDatabaseError;
}

// Selects a row to go back to, unfolding its category first (the user may have folded it), so
// that the row is seen.
void SelectShownRow(CPropertyGrid& grid, CPropertyGridItem* row) {
  if (!row) return;
  if (CPropertyGridItem* category = row->GetParentItem()) grid.ExpandItem(category);
  grid.SelectItem(row);
}

// The value of a real row; fallback when the row is missing.
double RowReal(CPropertyGridItem* row, double fallback) {
  if (!row || row->GetKind() != PropertyItemKind::Real) return fallback;
  return static_cast<const RealItem*>(row)->GetReal();
}

}  // namespace

IMPLEMENT_DYNAMIC(CQvUiWeatherChildDlg, CDialog)

BEGIN_MESSAGE_MAP(CQvUiWeatherChildDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CQvUiWeatherChildDlg::CQvUiWeatherChildDlg(CWnd* pParent) : CQvUiWeatherGridDlg(IDD_WEATHER_CHILD, pParent) {}

CQvUiWeatherChildDlg::~CQvUiWeatherChildDlg() = default;

void CQvUiWeatherChildDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CQvUiWeatherChildDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nEditedCountryId = m_country.ID;
  m_nEditedProvinceId = m_province.ID;

  m_strEastWest = weather_grid::kEast;
  m_strNorthSouth = weather_grid::kNorth;
  m_strDistrict = "严寒地区A区";

  DrawUI();
  switch (m_nMode) {
    case kModeAdd:
      SetWindowText("添加城市气象参数");
      SetDlgItemText(IDOK, "添加");
      break;
    case kModeModify: {
      CString title;
      title.Format("修改:[%s][%s][%s]", m_country.Name, m_province.Name, m_city.Name);
      SetWindowText(title);
      SetDlgItemText(IDOK, "修改");
      break;
    }
    default: SetWindowText("?"); break;
  }

  ShowUIData();

  AnchorGridAndButtons();
  m_anchors.Capture(*this);
  RestoreUserSize();
  return TRUE;
}

void CQvUiWeatherChildDlg::DrawUI() {
  weather_grid::CreateGridOverHolder(m_grid, *this);
  // A new city starts with an empty name; the country and province rows show the location handed in.
  if (m_nMode == kModeAdd) m_city.Name.Empty();
  weather_grid::AppendRows(m_grid, weather_grid::GridOwner::Editor,
                           GridTargets());
}

void CQvUiWeatherChildDlg::ShowUIData() { ResetGridCity(m_country, m_province, m_city); }

void CQvUiWeatherChildDlg::ResetGridCity(CQVCountry& country, CQVProvince& province, CQVCity& city) {
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_COUNTRY)) m_grid.SetItemText(row, country.Name);
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_PROVINCE)) m_grid.SetItemText(row, province.Name);
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_CITY)) m_grid.SetItemText(row, city.Name);

  // In add mode m_city still has the id of the city that was current, so a new city starts with
  // that city's parameters.
  Quelmor::tagWeatherProvenance provenance;
  m_weatherAdmin.GetWeatherOfCity(m_weather, m_city.ID, m_nDataSource, m_missingColumns, provenance);
  m_weatherAsRead = m_weather;
  // A modify shows which values a user changed from the code's, as the manager does; a new city's
  // values are the user's own.
  const Quelmor::WeatherColumnSet changed =
      m_nMode == kModeModify ? weather_grid::ColumnsChangedFromCode(m_weather, m_missingColumns, provenance, m_nDataSource)
                             : Quelmor::WeatherColumnSet{};
  MakeJWD();
  weather_grid::ShowWeatherValues(m_grid, GridTargets(),
                                  m_missingColumns);
  weather_grid::MarkChangedRows(m_grid, changed);
}

void CQvUiWeatherChildDlg::RefuseRow(const CString& message, CPropertyGridItem* row) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  SelectShownRow(m_grid, row);
}

void CQvUiWeatherChildDlg::ApplySigns() {
  // An empty climate zone is one the row never had: the record keeps the value it was read with.
  if (!m_strDistrict.IsEmpty()) m_weather.DistrictCode = CVODiduvorData::StrToDistrictCode(m_strDistrict);
  // The magnitude is the row's value, not JD itself: after a failed check JD may already carry the
  // sign of an earlier press, and the hemisphere may have been changed since.
  CPropertyGridItem* longitudeRow =
      weather_grid::FindRow(m_grid, weather_grid::kCategoryCoordinates, weather_grid::kRowLongitude);
  CPropertyGridItem* latitudeRow =
      weather_grid::FindRow(m_grid, weather_grid::kCategoryCoordinates, weather_grid::kRowLatitude);
  const double longitude = RowReal(longitudeRow, m_weather.JD);
  const double latitude = RowReal(latitudeRow, m_weather.WD);
  m_weather.JD = m_strEastWest == weather_grid::kWest ? -std::fabs(longitude) : longitude;
  m_weather.WD = m_strNorthSouth == weather_grid::kSouth ? -std::fabs(latitude) : latitude;
}

int CQvUiWeatherChildDlg::CheckData() {
  struct NameCheck {
    CString* name;
    UINT rowId;
    const char* message;
    const char* notText;  // a name with a control character: it would break every list that shows it
  };
  const NameCheck names[] = {
      {&m_country.Name, ID_ITEM_COUNTRY, "国家不能为空", "国家名称不能含有换行、制表符等控制字符"},
      {&m_province.Name, ID_ITEM_PROVINCE, "省份不能为空", "省份名称不能含有换行、制表符等控制字符"},
      {&m_city.Name, ID_ITEM_CITY, "城市不能为空", "城市名称不能含有换行、制表符等控制字符"},
  };
  for (const NameCheck& check : names) {
    check.name->Trim();
    CPropertyGridItem* row = m_grid.FindItemById(check.rowId);
    // The row shows what will be stored (the row is linked to the name, so both agree again).
    if (row) m_grid.SetItemText(row, CString(*check.name));
    if (check.name->IsEmpty()) {
      RefuseRow(check.message, row);
      return 0;
    }
    if (Quelmor::FindNameFault(check.name->view())) {
      RefuseRow(check.notText, row);
      return 0;
    }
  }

  ApplySigns();

  // The columns the editor checks (the eight infiltration corrections, north first, clockwise),
  // each against its range; a NaN fails too. A value left empty is stored as none and not checked.
  const Quelmor::WeatherColumnSet written = ColumnsToWrite();
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (!column.editorRange || !written.test(Quelmor::WeatherColumnIndex(column))) continue;
    if (column.editorRange->Contains(Quelmor::RecordValue(m_weather, column))) continue;
    RefuseRow(column.editorMessage, weather_grid::FindColumnRow(m_grid, column));
    return 0;
  }

  // The other values of the grid that will be written, each against the range every station's
  // value lies in: what the catalogue's import refuses is not stored here either, so that an
  // exported catalogue can be imported again. The message gives the range in the grid's units.
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (column.editorRange || !column.plausibleRange || !column.InGrid()) continue;
    if (!written.test(Quelmor::WeatherColumnIndex(column))) continue;
    if (column.plausibleRange->Contains(Quelmor::TableValue(m_weather, column))) continue;
    const double toGrid = column.Units().tableToRecord;
    CString message;
    message.Format("%s范围为%g~%g！", column.grid.caption, column.plausibleRange->low * toGrid,
                   column.plausibleRange->high * toGrid);
    RefuseRow(message, weather_grid::FindColumnRow(m_grid, column));
    return 0;
  }
  return ConfirmContradictions(written) ? 1 : 0;
}

bool CQvUiWeatherChildDlg::ConfirmContradictions(const Quelmor::WeatherColumnSet& written) {
  // Typed here: written, and either shown empty or holding another value than was read. A row
  // stored so already (the catalogue's import warned of it) is not asked about again.
  auto typed = [&](const Quelmor::WeatherColumn& column) {
    const std::size_t index = Quelmor::WeatherColumnIndex(column);
    return written.test(index) &&
           (m_missingColumns.test(index) ||
            Quelmor::RecordValue(m_weather, column) != Quelmor::RecordValue(m_weatherAsRead, column));
  };
  CString pairs;
  const Quelmor::WeatherColumn* shown = nullptr;  // the typed value of the first pair
  for (const Quelmor::WeatherValueFinding& finding : Quelmor::CheckWeatherValues(m_weather, written)) {
    if (finding.Refused()) continue;  // the ranges were checked above, with the editor's messages
    const Quelmor::WeatherColumn& lower = *finding.column;
    const Quelmor::WeatherColumn& higher = *finding.other;
    if (!typed(lower) && !typed(higher)) continue;
    CString pair;
    pair.Format("%s %g 高于 %s %g\r\n", lower.grid.caption, Quelmor::RecordValue(m_weather, lower), higher.grid.caption,
                Quelmor::RecordValue(m_weather, higher));
    pairs += pair;
    if (shown == nullptr) shown = typed(lower) ? &lower : &higher;
  }
  if (shown == nullptr) return true;
  // Cancel is the default, as in every question of the module: Enter goes back to the values.
  CString message = "以下数值相互矛盾，实际气象站几乎不会如此：\r\n" + pairs + "仍要保存吗？";
  if (AfxMessageBox(message, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK) return true;
  SelectShownRow(m_grid, weather_grid::FindColumnRow(m_grid, *shown));
  return false;
}

Quelmor::WeatherColumnSet CQvUiWeatherChildDlg::EmptyColumns() const {
  Quelmor::WeatherColumnSet empty;
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    const std::size_t index = Quelmor::WeatherColumnIndex(column);
    // A grid row shown empty: one the row never had a value for and nobody typed, or one the user
    // cleared. A column outside the grid keeps what was read.
    CPropertyGridItem* row = column.InGrid() ? weather_grid::FindColumnRow(m_grid, column) : nullptr;
    empty.set(index, row ? weather_grid::ShowsNoValue(m_grid, *row) : m_missingColumns.test(index));
  }
  return empty;
}

Quelmor::WeatherColumnSet CQvUiWeatherChildDlg::ColumnsToWrite() const { return ~EmptyColumns(); }

Quelmor::WeatherColumnSet CQvUiWeatherChildDlg::ClearedColumns() const { return EmptyColumns() & ~m_missingColumns; }

void CQvUiWeatherChildDlg::OnOK() {
  if (!CheckData()) return;

  using Quelmor::CityWeatherStoreOptions;
  CityWeatherStoreOptions how;
  how.source = m_nDataSource;
  how.takenCityName = CityWeatherStoreOptions::TakenCityName::Refuse;
  how.writtenColumns = ColumnsToWrite();
  how.clearedColumns = ClearedColumns();
  // A modify that leaves every value as it was read (a rename, an OK without a change) keeps where
  // the row comes from; any typed value marks it a user's.
  if (m_nMode == kModeModify) {
    how.valuesUnchanged = true;
    for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
      const std::size_t index = Quelmor::WeatherColumnIndex(column);
      const bool hadValue = !m_missingColumns.test(index);
      if (how.writtenColumns->test(index) != hadValue ||
          (hadValue && Quelmor::RecordValue(m_weather, column) != Quelmor::RecordValue(m_weatherAsRead, column)))
        how.valuesUnchanged = false;
    }
  }
  switch (m_nMode) {
    case kModeAdd: how.locations = CityWeatherStoreOptions::Locations::AddIfNotExist; break;
    case kModeModify:
      how.locations = CityWeatherStoreOptions::Locations::UpdateIfNoOther;
      // A refused OK may have left these records on another row of the typed name; renaming them
      // now would rename that row. The typed names are tested again for the location being edited.
      m_country.ID = m_nEditedCountryId;
      m_province.ID = m_nEditedProvinceId;
      break;
    default: how.locations = CityWeatherStoreOptions::Locations::None; break;
  }

  const Quelmor::CityWeatherStoreResult stored = Quelmor::StoreCityWeather(m_country, m_province, m_city, m_weather, how);
  // Should a later step fail and the user cancel, the caller must still learn what was stored.
  if (stored.locationRowWritten || stored.cityStored) m_bChanged = 1;
  if (stored.failedStep == Quelmor::CityWeatherStep::City && stored.status == Quelmor::DBS_EXIST) {
    CString message;
    message.Format("该名称的城市已经存在！\r\n[%s] - [%s]", m_province.Name, m_city.Name);
    RefuseRow(message, m_grid.FindItemById(ID_ITEM_CITY));
    return;
  }
  if (!stored.Succeeded()) {
    // A failed weather write too: closing as if saved would lose the user's input without a word.
    // The user's own save is always answered; a read after it does not tell the same loss again.
    Quelmor::MarkStoreFailureTold(stored.failure);
    AfxMessageBox(Quelmor::StoreFailureMessage(StoreFailureText(stored), stored.failure), MB_ICONERROR);
    return;
  }
  m_bChanged = 1;
  CDialog::OnOK();
}
