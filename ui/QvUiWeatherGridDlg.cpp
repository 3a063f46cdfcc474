#include "ui/QvUiWeatherGridDlg.h"

#include "res/resource.h"
#include "ui/WeatherGridLayout.h"

void CQvUiWeatherGridDlg::MakeJWD() {
  m_strEastWest = weather_grid::EastWestOf(m_weather.JD);
  m_strNorthSouth = weather_grid::NorthSouthOf(m_weather.WD);
}

weather_grid::GridTargets CQvUiWeatherGridDlg::GridTargets() {
  return {&m_country.Name, &m_province.Name, &m_city.Name, &m_strDistrict, &m_strEastWest, &m_strNorthSouth, &m_weather};
}

void CQvUiWeatherGridDlg::AnchorGridAndButtons() {
  using A = CDialogAnchors;
  m_anchors.Anchor(IDC_GRID_HOLDER, A::All);
  m_anchors.Anchor(IDC_WEATHER_GRID, A::All);
  m_anchors.Anchor(IDOK, A::Right | A::Bottom);
  m_anchors.Anchor(IDCANCEL, A::Right | A::Bottom);
}

void CQvUiWeatherGridDlg::OnSize(UINT, int cx, int cy) { m_anchors.Apply(*this, cx, cy); }
