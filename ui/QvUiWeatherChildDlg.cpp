#include "ui/QvUiWeatherChildDlg.h"

#include <cmath>

#include "res/resource.h"
#include "ui/WeatherGridLayout.h"

namespace {

constexpr const char* kDatabaseError = "操作数据库时出错！";

// The eight infiltration corrections in the order they are checked, with their rows and messages.
struct CorrectionCheck {
  double CVODiduvorData::*field;
  const char* caption;
  const char* message;
};
constexpr CorrectionCheck kCorrectionChecks[] = {
    {&CVODiduvorData::DjLfStCxXz_N, "北", "(冬季冷风渗透朝向修正)北范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_NE, "东北", "(冬季冷风渗透朝向修正)东北范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_E, "东", "(冬季冷风渗透朝向修正)东范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_SE, "东南", "(冬季冷风渗透朝向修正)东南北范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_S, "南", "(冬季冷风渗透朝向修正)南范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_SW, "西南", "(冬季冷风渗透朝向修正)西南范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_W, "西", "(冬季冷风渗透朝向修正)西范围为0~1！"},
    {&CVODiduvorData::DjLfStCxXz_NW, "西北", "(冬季冷风渗透朝向修正)西北范围为0~1！"},
};

// The value of a real row; fallback when the row is missing.
double RowReal(CPropertyGridItem* row, double fallback) {
  if (!row || row->GetKind() != PropertyItemKind::Real) return fallback;
  return static_cast<const RealItem*>(row)->GetReal();
}

}  // namespace

IMPLEMENT_DYNAMIC(CQvUiWeatherChildDlg, CDialog)

BEGIN_MESSAGE_MAP(CQvUiWeatherChildDlg, CDialog)
END_MESSAGE_MAP()

CQvUiWeatherChildDlg::CQvUiWeatherChildDlg(CWnd* pParent) : CDialog(IDD_WEATHER_CHILD, pParent) {}

CQvUiWeatherChildDlg::~CQvUiWeatherChildDlg() = default;

void CQvUiWeatherChildDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CQvUiWeatherChildDlg::OnInitDialog() {
  CDialog::OnInitDialog();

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
  return TRUE;
}

void CQvUiWeatherChildDlg::DrawUI() {
  weather_grid::CreateGridOverHolder(m_grid, *this);
  // A new city starts with an empty name; the country and province rows show the location handed in.
  if (m_nMode == kModeAdd) m_city.Name.Empty();
  weather_grid::AppendRows(m_grid, weather_grid::GridOwner::Editor,
                           {&m_country.Name, &m_province.Name, &m_city.Name, &m_strDistrict, &m_strEastWest,
                            &m_strNorthSouth, &m_weather});
}

void CQvUiWeatherChildDlg::ShowUIData() { ResetGridCity(m_country, m_province, m_city); }

void CQvUiWeatherChildDlg::ResetGridCity(CQVCountry& country, CQVProvince& province, CQVCity& city) {
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_COUNTRY)) m_grid.SetItemText(row, country.Name);
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_PROVINCE)) m_grid.SetItemText(row, province.Name);
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_CITY)) m_grid.SetItemText(row, city.Name);

  // In add mode m_city still has the id of the city that was current, so a new city starts with
  // that city's parameters.
  m_weatherAdmin.GetWeatherOfCity(m_weather, m_city.ID, m_nDataSource);
  MakeJWD();
  weather_grid::ShowWeatherValues(m_grid, {&m_country.Name, &m_province.Name, &m_city.Name, &m_strDistrict,
                                           &m_strEastWest, &m_strNorthSouth, &m_weather});
}

void CQvUiWeatherChildDlg::MakeJWD() {
  m_strEastWest = weather_grid::EastWestOf(m_weather.JD);
  m_strNorthSouth = weather_grid::NorthSouthOf(m_weather.WD);
}

void CQvUiWeatherChildDlg::RefuseRow(const CString& message, CPropertyGridItem* row) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  if (row) m_grid.SelectItem(row);
}

void CQvUiWeatherChildDlg::ApplySigns() {
  m_weather.DistrictCode = CVODiduvorData::StrToDistrictCode(m_strDistrict);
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
  };
  const NameCheck names[] = {
      {&m_country.Name, ID_ITEM_COUNTRY, "国家不能为空"},
      {&m_province.Name, ID_ITEM_PROVINCE, "省份不能为空"},
      {&m_city.Name, ID_ITEM_CITY, "城市不能为空"},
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
  }

  ApplySigns();

  for (const CorrectionCheck& check : kCorrectionChecks) {
    const double value = m_weather.*check.field;
    if (!(value >= 0.0 && value <= 1.0)) {  // a NaN fails too
      RefuseRow(check.message, m_grid.FindItemByCaption(check.caption));
      return 0;
    }
  }
  return 1;
}

void CQvUiWeatherChildDlg::OnOK() {
  if (!CheckData()) return;

  using namespace Quelmor;
  if (m_nMode == kModeAdd || m_nMode == kModeModify) {
    const bool adding = m_nMode == kModeAdd;
    DBStatusCode result = adding ? m_country.AddIfNotExist(nullptr, 1) : m_country.UpdateIfNoOther(nullptr, 1);
    if (result == DBS_ERROR) {
      AfxMessageBox(kDatabaseError, MB_ICONERROR);
      return;
    }
    if (result == (adding ? DBS_ADDED : DBS_UPDATED)) m_bChanged = 1;
    // DBS_EXIST: the record now holds the row of that name; the province is attached to it.

    m_province.CId = m_country.ID;
    result = adding ? m_province.AddIfNotExist(nullptr, 1) : m_province.UpdateIfNoOther(nullptr, 1);
    if (result == DBS_ERROR) {
      AfxMessageBox(kDatabaseError, MB_ICONERROR);
      return;
    }
    if (result == (adding ? DBS_ADDED : DBS_UPDATED)) m_bChanged = 1;

    m_city.PId = m_province.ID;
    // A refused rename keeps m_city standing for the city being edited (copyFound 0), so that a
    // further OK tests the same city again and never writes to the other city's rows.
    result = adding ? m_city.AddIfNotExist(nullptr, 1) : m_city.UpdateIfNoOther(nullptr, 0);
    if (result == DBS_EXIST) {
      CString message;
      message.Format("该名称的城市已经存在！\r\n[%s] - [%s]", m_province.Name, m_city.Name);
      RefuseRow(message, m_grid.FindItemById(ID_ITEM_CITY));
      return;
    }
    if (result == DBS_ERROR) {
      AfxMessageBox(kDatabaseError, MB_ICONERROR);
      return;
    }
  }

  // The row id the record was read with belongs to the city it was read for; a record shown for
  // another city (a new city starts with the current city's parameters) must not write there.
  if (m_weather.CId != m_city.ID) m_weather.ID = 0;
  m_weather.CId = m_city.ID;
  const DBStatusCode found = m_weather.IsExist(nullptr);
  if (found == DBS_ERROR) {
    AfxMessageBox(kDatabaseError, MB_ICONERROR);
    return;
  }
  const int written = found == DBS_EXIST ? m_weather.UpdateData(m_weather.ID, nullptr, m_nDataSource)
                                         : m_weather.InsertData(nullptr, m_nDataSource);
  if (!written) {
    // Closing as if saved would lose the user's input without a word.
    AfxMessageBox(kDatabaseError, MB_ICONERROR);
    return;
  }
  m_bChanged = 1;
  CDialog::OnOK();
}
