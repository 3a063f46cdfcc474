#include "ui/QvUiWeatherGridDlg.h"

#include "ui/WeatherGridLayout.h"

void CQvUiWeatherGridDlg::MakeJWD() {
  m_strEastWest = weather_grid::EastWestOf(m_weather.JD);
  m_strNorthSouth = weather_grid::NorthSouthOf(m_weather.WD);
}

weather_grid::GridTargets CQvUiWeatherGridDlg::GridTargets() {
  return {&m_country.Name, &m_province.Name, &m_city.Name, &m_strDistrict, &m_strEastWest, &m_strNorthSouth, &m_weather};
}
