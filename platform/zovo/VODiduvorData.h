#pragma once
// CVODiduvorData: one city's outdoor design weather parameters, in the record's units:
// pressures in Pa, relative humidities as fractions (0 to 1), temperatures in degrees Celsius,
// wind speeds in m/s, infiltration corrections as factors (0 to 1), longitude and latitude
// signed (east and north positive) in radians in the record a host receives from the entry
// points, in degrees where the module itself holds a row (CVODiduvor, the dialogs' records).
// zovo/WeatherColumns.h describes each parameter column.

#include "afx/afxstr.h"
#include "zovo/QVObject.h"

class CVODiduvorData : public CQVDBObject {
 public:
  // Climate zones: codes 1 to 5 and their texts.
  static constexpr int kDistrictSevereColdA = 1;  // "严寒地区A区"
  static constexpr int kDistrictSevereColdB = 2;  // "严寒地区B区"
  static constexpr int kDistrictCold = 3;         // "寒冷地区"
  static constexpr int kDistrictHotSummerColdWinter = 4;  // "夏热冬冷地区"
  static constexpr int kDistrictHotSummerWarmWinter = 5;  // "夏热冬暖地区"

  CVODiduvorData();
  CVODiduvorData(const CVODiduvorData&) = default;
  CVODiduvorData& operator=(const CVODiduvorData&) = default;
  ~CVODiduvorData() override;

  // All parameters 0, DistrictCode 1, DataSource 0, names empty.
  void Init() override;

  // The climate-zone text of a code; empty for a code outside 1 to 5.
  static CString DistrictCodeToStr(int code);
  // The code of a climate-zone text (exact byte-wise match); 0 for any other text.
  static int StrToDistrictCode(const char* text);

  // Copies the eight named infiltration corrections into DjLfStCxXz, north first, clockwise.
  void FlushDjLfStCxXz();

  long CId = 0;  // ID of the city row
  CString CountryName;
  CString ProvinceName;
  CString CityName;
  double JD = 0.0;          // longitude, east positive: radians as a host receives it, degrees in a row
  double WD = 0.0;          // latitude, north positive: radians as a host receives it, degrees in a row
  double XjDqy = 0.0;       // summer atmospheric pressure, Pa
  double XjKtSwGqWd = 0.0;  // summer air-conditioning dry-bulb temperature, degrees C
  double XjKtSwSqWd = 0.0;  // summer air-conditioning wet-bulb temperature, degrees C
  double XjKtRPjWd = 0.0;   // summer air-conditioning daily mean temperature, degrees C
  double XjJsRJC = 0.0;     // summer design daily temperature range, degrees C
  double XjSwPjFs = 0.0;    // summer mean outdoor wind speed, m/s
  int XjKtDqTmDDj = 0;      // atmospheric clearness grade
  double ZRYPjXdSd = 0.0;   // hottest-month mean relative humidity, fraction
  double XjTfSwGqWd = 0.0;  // summer ventilation dry-bulb temperature, degrees C
  double XjTfSwXdSd = 0.0;  // summer ventilation relative humidity, fraction
  double DjDqy = 0.0;       // winter atmospheric pressure, Pa
  double DjCnSwGqWd = 0.0;  // winter heating dry-bulb temperature, degrees C
  double DjKtSwGqWd = 0.0;  // winter air-conditioning dry-bulb temperature, degrees C
  double DjSwZdFxPjFs = 0.0;  // winter mean wind speed of the most frequent direction, m/s
  double ZlYPjXdSd = 0.0;   // coldest-month mean relative humidity, fraction
  double DjTfSwGqWd = 0.0;  // winter ventilation temperature, degrees C
  double DjKtSwXdSd = 0.0;  // winter air-conditioning relative humidity, fraction
  double DjSwPjFs = 0.0;    // winter mean outdoor wind speed, m/s
  // Winter cold-air infiltration corrections by orientation, factors.
  double DjLfStCxXz_N = 0.0;
  double DjLfStCxXz_NE = 0.0;
  double DjLfStCxXz_E = 0.0;
  double DjLfStCxXz_SE = 0.0;
  double DjLfStCxXz_S = 0.0;
  double DjLfStCxXz_SW = 0.0;
  double DjLfStCxXz_W = 0.0;
  double DjLfStCxXz_NW = 0.0;
  int DistrictCode = kDistrictSevereColdA;  // building climate zone, 1 to 5
  double DBMNPJWD = 0.0;    // annual mean ground-surface temperature, degrees C
  double DBMZRYPJWD = 0.0;  // hottest-month mean ground-surface temperature, degrees C
  double DBMZLYPJWD = 0.0;  // coldest-month mean ground-surface temperature, degrees C
  int DataSource = 0;       // 0 design-code table, 1 handbook table; no column

  // The eight corrections as an array, N, NE, E, SE, S, SW, W, NW; filled by FlushDjLfStCxXz.
  double DjLfStCxXz[8] = {};
};
