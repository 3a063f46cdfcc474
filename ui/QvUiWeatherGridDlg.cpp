#include "ui/QvUiWeatherGridDlg.h"

#include <algorithm>
#include <map>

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

namespace {

// The last client size (pixels) of a captured dialog, by template id; one user, one process.
std::map<UINT, CSize>& UserSizes() {
  static std::map<UINT, CSize> sizes;
  return sizes;
}

}  // namespace

void CQvUiWeatherGridDlg::OnSize(UINT, int cx, int cy) {
  m_anchors.Apply(*this, cx, cy);
  if (m_anchors.IsCaptured()) UserSizes()[GetTemplateId()] = CSize(cx, cy);
}

void CQvUiWeatherGridDlg::RestoreUserSize() {
  auto found = UserSizes().find(GetTemplateId());
  if (found == UserSizes().end()) return;
  CRect client;
  GetClientRect(&client);
  const int dw = found->second.cx - client.Width();
  const int dh = found->second.cy - client.Height();
  if (dw == 0 && dh == 0) return;
  const CRect& rect = GetModelRect();  // screen coordinates, the frame included
  MoveWindow(std::max<int>(rect.left - dw / 2, 0), std::max<int>(rect.top - dh / 2, 0), rect.Width() + dw, rect.Height() + dh);
}
