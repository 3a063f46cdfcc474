#pragma once
// The parameter grid shared by the city editor and the weather manager: six categories and their
// rows (caption, kind, what each row shows, style in each dialog, fixed choices), and the steps
// that both dialogs take on it. Internal to the module.
//
// The rows of the weather record's fields come from the columns' grid places
// (zovo/WeatherColumns.h), the text rows of the names and hemispheres from here. Each dialog
// builds its grid in DrawUI and fills it in ResetGridCity from this one layout; the two differ
// only where the styles for the editor and the manager differ.

#include <span>

#include "afx/afxstr.h"
#include "toolkitpro/PropertyGrid.h"
#include "records/WeatherProvenance.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace weather_grid {

// Category captions.
inline constexpr const char* kCategoryLocation = "地理位置";
inline constexpr const char* kCategoryCoordinates = "经纬度";
inline constexpr const char* kCategorySummer = "夏季参数";
inline constexpr const char* kCategoryWinter = "冬季参数";
inline constexpr const char* kCategoryGround = "地表面温度";
inline constexpr const char* kCategoryInfiltration = "冬季冷风渗透朝向修正";

// Captions of the rows the dialogs look up by caption.
inline constexpr const char* kRowDistrict = "建筑气候分区";
inline constexpr const char* kRowEastWest = "东西经";
inline constexpr const char* kRowLongitude = "经度";
inline constexpr const char* kRowNorthSouth = "南北纬";
inline constexpr const char* kRowLatitude = "纬度";

// Hemisphere texts of the rows "东西经" and "南北纬".
inline constexpr const char* kEast = "东经";
inline constexpr const char* kWest = "西经";
inline constexpr const char* kNorth = "北纬";
inline constexpr const char* kSouth = "南纬";

// Degrees to radians: pi / 180.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

enum class RowKind { Text, Real, Integer };

// What a row shows: one of the dialog's texts, or a field of the weather record.
enum class RowShows {
  CountryName,   // m_country.Name
  ProvinceName,  // m_province.Name
  CityName,      // m_city.Name
  District,      // m_strDistrict
  EastWest,      // m_strEastWest
  NorthSouth,    // m_strNorthSouth
  Field,         // the record field named by real or integer (JD and WD: their magnitudes)
};

enum class GridOwner { Editor, Manager };

struct RowLayout {
  const char* caption;
  RowKind kind;
  RowShows shows;
  double CVODiduvorData::*real;   // RowShows::Field of a real row; else null
  int CVODiduvorData::*integer;   // RowShows::Field of an integer row; else null
  UINT id;                        // ID_ITEM_COUNTRY, ID_ITEM_PROVINCE, ID_ITEM_CITY; else 0
  PropertyItemStyle editorStyle;
  PropertyItemStyle managerStyle;
  std::span<const char* const> editorChoices;  // fixed choices of the editor's drop-down rows
  bool mayBeCleared = false;  // a number the tables may hold no value for: the editor lets it be cleared

  PropertyItemStyle StyleFor(GridOwner owner) const {
    return owner == GridOwner::Editor ? editorStyle : managerStyle;
  }
};

struct CategoryLayout {
  const char* caption;
  std::span<const RowLayout> rows;
};

// The six categories in display order, each with its rows in order.
std::span<const CategoryLayout> Categories();

// The dialog's variables that the rows show. Every pointer is set; the editor links all of them,
// the manager only the record's numbers (it sets its texts by value).
struct GridTargets {
  CString* countryName;
  CString* provinceName;
  CString* cityName;
  CString* district;
  CString* eastWest;
  CString* northSouth;
  CVODiduvorData* weather;
};

// Creates the grid over the dialog's hidden frame IDC_GRID_HOLDER (the frame stays hidden) with
// id IDC_WEATHER_GRID, without its extra pane. FALSE when the dialog has no such frame or the grid
// cannot be created.
BOOL CreateGridOverHolder(CPropertyGrid& grid, CWnd& dialog);

// Appends the categories and rows of the table in order: each row is constructed with the current
// value of what it shows, appended, linked (editor: every row; manager: real and integer rows),
// given its id, its style and, in the editor, its fixed choices and whether the user may clear
// it. Then every category is expanded and the host's grid theme applied.
void AppendRows(CPropertyGrid& grid, GridOwner owner, const GridTargets& targets);

// Row look-ups; null when the grid has no such row.
CPropertyGridItem* FindRow(const CPropertyGrid& grid, const char* category, const char* caption);
// The row of a weather column within its category (captions such as "室外平均风速(m/s)" occur in
// two categories); null for a column outside the grid.
CPropertyGridItem* FindColumnRow(const CPropertyGrid& grid, const Quelmor::WeatherColumn& column);

// Whether a row shows no value: a number row without one, or an empty text row.
bool ShowsNoValue(const CPropertyGrid& grid, const CPropertyGridItem& row);

// The hemisphere texts of a signed longitude and latitude (degrees): zero counts as east and north.
CString EastWestOf(double longitude);
CString NorthSouthOf(double latitude);

// Shows the record's values in the grid, and no value where the row has none.
//
// Steps of ResetGridCity shared by both dialogs, after the names and the record are in place and
// the hemisphere texts were made: the climate-zone text from DistrictCode (into *targets.district
// and its row), the hemisphere rows, the magnitudes of JD and WD (the linked record then holds the
// magnitudes) and every number of the four parameter categories. Then the rows of the columns
// the city's row holds no value for (missing; every column when the city has no row in the table
// shown) show no value instead of the record's defaults, which are not data, and so do the
// climate zone's text and the hemisphere of a missing coordinate; the record keeps its defaults.
void ShowWeatherValues(CPropertyGrid& grid, const GridTargets& targets, const Quelmor::WeatherColumnSet& missing);

// The columns of a design-code row (source 0) that a user changed from its station's code values,
// per its provenance: none for a row the provenance does not say is a changed station's. weather
// in the record's units, JD and WD with their signs.
Quelmor::WeatherColumnSet ColumnsChangedFromCode(const CVODiduvorData& weather, const Quelmor::WeatherColumnSet& missing,
                                                 const Quelmor::tagWeatherProvenance& provenance, int source);
// Marks the rows of those columns, and only those.
void MarkChangedRows(CPropertyGrid& grid, const Quelmor::WeatherColumnSet& changed);

// The manager's tool tips on the rows the design points' moist air comes from (records/MoistAir.h):
// the summer point's humidity ratio, enthalpy and dew point on its pressure, dry-bulb and
// wet-bulb rows, the winter point's humidity ratio and enthalpy on its pressure, temperature and
// humidity rows; no tool tip where an input is missing (in missing) or cannot be real air. The
// rows themselves stay as they are.
void ShowMoistAirTips(CPropertyGrid& grid, const CVODiduvorData& weather, const Quelmor::WeatherColumnSet& missing);

// Sets every real field of the table, and XjJsRJC, ZRYPjXdSd and DjKtSwXdSd, to 0.0, the clearness
// grade to 0 and DistrictCode to 1. CId, the names, DataSource and the row id are left alone.
void ZeroParameters(CVODiduvorData& weather);

}  // namespace weather_grid
