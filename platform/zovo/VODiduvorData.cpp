/*
 * Resets a city weather record, translates climate-zone codes to texts and back, and mirrors the
 * named infiltration corrections into an array.
 */
#include "zovo/VODiduvorData.h"

#include <cstring>

#include "zovo/WeatherColumns.h"

CQVObject::~CQVObject() = default;
CQVDBObject::~CQVDBObject() = default;

namespace {

const char* const kDistrictTexts[] = {
    "严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区",
};

}  // namespace

CVODiduvorData::CVODiduvorData() { CVODiduvorData::Init(); }

CVODiduvorData::~CVODiduvorData() = default;

void CVODiduvorData::Init() {
  CId = 0;
  CountryName.Empty();
  ProvinceName.Empty();
  CityName.Empty();
  // Covers just the members listed in the column table, so the others are set by hand; it leaves
  // DistrictCode at 1, not 0.
  Quelmor::ResetWeatherColumns(*this);
  DataSource = 0;
  for (double& correction : DjLfStCxXz) correction = 0.0;
}

CString CVODiduvorData::DistrictCodeToStr(int code) {
  if (code < 1 || code > 5) return CString();
  return CString(kDistrictTexts[code - 1]);
}

int CVODiduvorData::StrToDistrictCode(const char* text) {
  if (!text) return 0;
  for (int i = 0; i < 5; ++i) {
    // Code is index plus one: "寒冷地区" matches at index 2 and gives 3.
    if (std::strcmp(text, kDistrictTexts[i]) == 0) return i + 1;
  }
  return 0;
}

// The array is a snapshot: call this again after changing a named correction.
void CVODiduvorData::FlushDjLfStCxXz() {
  DjLfStCxXz[0] = DjLfStCxXz_N;
  DjLfStCxXz[1] = DjLfStCxXz_NE;
  DjLfStCxXz[2] = DjLfStCxXz_E;
  DjLfStCxXz[3] = DjLfStCxXz_SE;
  DjLfStCxXz[4] = DjLfStCxXz_S;
  DjLfStCxXz[5] = DjLfStCxXz_SW;
  DjLfStCxXz[6] = DjLfStCxXz_W;
  DjLfStCxXz[7] = DjLfStCxXz_NW;
}
