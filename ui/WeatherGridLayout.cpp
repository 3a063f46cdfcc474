#include "ui/WeatherGridLayout.h"

#include <cmath>
#include <memory>

#include "res/resource.h"
#include "vurorozod/PropertyTheme.h"

namespace weather_grid {

namespace {

constexpr const char* kDistrictChoices[] = {"严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区"};
constexpr const char* kEastWestChoices[] = {kEast, kWest};
constexpr const char* kNorthSouthChoices[] = {kSouth, kNorth};  // south first

using D = CVODiduvorData;
constexpr PropertyItemStyle kEdit = ItemEditable;
constexpr PropertyItemStyle kView = ItemViewOnly;
constexpr PropertyItemStyle kList = ItemDropDownList;

constexpr RowLayout Text(const char* caption, RowShows shows, UINT id, PropertyItemStyle editor,
                         PropertyItemStyle manager, std::span<const char* const> choices = {}) {
  return RowLayout{caption, RowKind::Text, shows, nullptr, nullptr, id, editor, manager, choices};
}
constexpr RowLayout Coordinate(const char* caption, RowShows shows) {
  return RowLayout{caption, RowKind::Real, shows, nullptr, nullptr, 0, kEdit, kView, {}};
}
constexpr RowLayout Real(const char* caption, double D::*field) {
  return RowLayout{caption, RowKind::Real, RowShows::Field, field, nullptr, 0, kEdit, kView, {}};
}
constexpr RowLayout Integer(const char* caption, int D::*field) {
  return RowLayout{caption, RowKind::Integer, RowShows::Field, nullptr, field, 0, kEdit, kView, {}};
}

const RowLayout kLocationRows[] = {
    Text("国家", RowShows::CountryName, ID_ITEM_COUNTRY, kEdit, kView),
    Text("省份", RowShows::ProvinceName, ID_ITEM_PROVINCE, kEdit, kView),
    Text("城市", RowShows::CityName, ID_ITEM_CITY, kEdit, kList),
    Text(kRowDistrict, RowShows::District, 0, kList, kView, kDistrictChoices),
};
const RowLayout kCoordinateRows[] = {
    Text(kRowEastWest, RowShows::EastWest, 0, kList, kView, kEastWestChoices),
    Coordinate(kRowLongitude, RowShows::Longitude),
    Text(kRowNorthSouth, RowShows::NorthSouth, 0, kList, kView, kNorthSouthChoices),
    Coordinate(kRowLatitude, RowShows::Latitude),
};
const RowLayout kSummerRows[] = {
    Real("夏季大气压(Pa)", &D::XjDqy),
    Real("空调室外干球温度(℃)", &D::XjKtSwGqWd),
    Real("通风室外干球温度(℃)", &D::XjTfSwGqWd),
    Real("空调室外湿球温度(℃)", &D::XjKtSwSqWd),
    Real("空调室外日平均温度(℃)", &D::XjKtRPjWd),
    Real("通风室外相对湿度(0.*)", &D::XjTfSwXdSd),
    Real("室外平均风速(m/s)", &D::XjSwPjFs),
    Integer("大气透明度等级", &D::XjKtDqTmDDj),
};
const RowLayout kWinterRows[] = {
    Real("冬季大气压(Pa)", &D::DjDqy),
    Real("冬季室外供暖计算干球温度(℃)", &D::DjCnSwGqWd),
    Real("冬季通风计算温度(℃)", &D::DjTfSwGqWd),
    Real("冬季室外空调计算干球温度(℃)", &D::DjKtSwGqWd),
    Real("空调相对湿度(0.*)", &D::ZlYPjXdSd),
    Real("室外平均风速(m/s)", &D::DjSwPjFs),
    Real("最多风向平均风速(m/s)", &D::DjSwZdFxPjFs),
};
const RowLayout kGroundRows[] = {
    Real("地表面年平均温度(℃)", &D::DBMNPJWD),
    Real("地表面最冷月平均温度(℃)", &D::DBMZLYPJWD),
    Real("地表面最热月平均温度(℃)", &D::DBMZRYPJWD),
};
const RowLayout kInfiltrationRows[] = {
    Real("北", &D::DjLfStCxXz_N),  Real("东北", &D::DjLfStCxXz_NE), Real("东", &D::DjLfStCxXz_E),
    Real("东南", &D::DjLfStCxXz_SE), Real("南", &D::DjLfStCxXz_S),  Real("西南", &D::DjLfStCxXz_SW),
    Real("西", &D::DjLfStCxXz_W),  Real("西北", &D::DjLfStCxXz_NW),
};

const CategoryLayout kCategories[] = {
    {kCategoryLocation, kLocationRows},   {kCategoryCoordinates, kCoordinateRows},
    {kCategorySummer, kSummerRows},       {kCategoryWinter, kWinterRows},
    {kCategoryGround, kGroundRows},       {kCategoryInfiltration, kInfiltrationRows},
};

CString* TextOf(const GridTargets& targets, RowShows shows) {
  switch (shows) {
    case RowShows::CountryName: return targets.countryName;
    case RowShows::ProvinceName: return targets.provinceName;
    case RowShows::CityName: return targets.cityName;
    case RowShows::District: return targets.district;
    case RowShows::EastWest: return targets.eastWest;
    case RowShows::NorthSouth: return targets.northSouth;
    default: return nullptr;
  }
}

double* RealOf(const GridTargets& targets, const RowLayout& row) {
  switch (row.shows) {
    case RowShows::Longitude: return &targets.weather->JD;
    case RowShows::Latitude: return &targets.weather->WD;
    case RowShows::Field: return row.real ? &(targets.weather->*row.real) : nullptr;
    default: return nullptr;
  }
}

int* IntegerOf(const GridTargets& targets, const RowLayout& row) {
  return row.integer ? &(targets.weather->*row.integer) : nullptr;
}

std::unique_ptr<CPropertyGridItem> MakeRow(const RowLayout& row, const GridTargets& targets) {
  switch (row.kind) {
    case RowKind::Text: {
      const CString* text = TextOf(targets, row.shows);
      return std::make_unique<TextItem>(row.caption, text ? *text : CString());
    }
    case RowKind::Real: {
      const double* value = RealOf(targets, row);
      return std::make_unique<RealItem>(row.caption, value ? *value : 0.0, "%.2f");
    }
    case RowKind::Integer: {
      const int* value = IntegerOf(targets, row);
      return std::make_unique<IntegerItem>(row.caption, value ? *value : 0);
    }
  }
  return nullptr;
}

void Link(CPropertyGrid& grid, CPropertyGridItem* item, const RowLayout& row, GridOwner owner,
          const GridTargets& targets) {
  switch (row.kind) {
    case RowKind::Text:
      // The manager sets its texts by value only.
      if (owner == GridOwner::Editor) grid.LinkText(item, TextOf(targets, row.shows));
      break;
    case RowKind::Real: grid.LinkReal(item, RealOf(targets, row)); break;
    case RowKind::Integer: grid.LinkInteger(item, IntegerOf(targets, row)); break;
  }
}

}  // namespace

std::span<const CategoryLayout> Categories() { return kCategories; }

BOOL CreateGridOverHolder(CPropertyGrid& grid, CWnd& dialog) {
  CWnd* holder = dialog.GetDlgItem(IDC_GRID_HOLDER);
  if (!holder) return FALSE;
  CRect rect;
  holder->GetWindowRect(rect);
  dialog.ScreenToClient(rect);
  if (!grid.CreateGrid(rect, &dialog, IDC_WEATHER_GRID)) return FALSE;
  grid.ShowExtraPane(FALSE);
  return TRUE;
}

void AppendRows(CPropertyGrid& grid, GridOwner owner, const GridTargets& targets) {
  for (const CategoryLayout& category : kCategories) {
    CPropertyGridItem* categoryItem = grid.AppendCategory(category.caption);
    for (const RowLayout& row : category.rows) {
      CPropertyGridItem* item = grid.AppendChild(categoryItem, MakeRow(row, targets));
      if (!item) continue;
      Link(grid, item, row, owner, targets);
      if (row.id != 0) grid.SetItemId(item, row.id);
      grid.SetItemStyle(item, row.StyleFor(owner));
      if (owner == GridOwner::Editor)
        for (const char* choice : row.editorChoices) grid.AddChoice(item, choice);
    }
  }
  for (CPropertyGridItem* categoryItem : grid.GetCategories()) grid.ExpandItem(categoryItem);
  grid.ApplyTheme(Quelmor::GetPropertyTheme());
}

CPropertyGridItem* FindRow(CPropertyGrid& grid, const char* category, const char* caption) {
  CPropertyGridItem* categoryItem = grid.FindItemByCaption(category);
  if (!categoryItem) return nullptr;
  return grid.FindItemByCaption(caption, categoryItem->ChildItems());
}

CString EastWestOf(double longitude) { return longitude >= 0.0 ? kEast : kWest; }
CString NorthSouthOf(double latitude) { return latitude >= 0.0 ? kNorth : kSouth; }

void ShowWeatherValues(CPropertyGrid& grid, const GridTargets& targets) {
  CVODiduvorData& weather = *targets.weather;

  *targets.district = CVODiduvorData::DistrictCodeToStr(weather.DistrictCode);
  if (CPropertyGridItem* row = grid.FindItemByCaption(kRowDistrict)) grid.SetItemText(row, *targets.district);

  // From here on the linked JD and WD hold magnitudes; the sign lives in the two texts.
  if (CPropertyGridItem* coordinates = grid.FindItemByCaption(kCategoryCoordinates)) {
    const CPropertyGridItems& rows = coordinates->ChildItems();
    if (CPropertyGridItem* row = grid.FindItemByCaption(kRowEastWest, rows)) grid.SetItemText(row, *targets.eastWest);
    if (CPropertyGridItem* row = grid.FindItemByCaption(kRowNorthSouth, rows)) grid.SetItemText(row, *targets.northSouth);
    const double longitude = std::fabs(weather.JD);
    const double latitude = std::fabs(weather.WD);
    if (CPropertyGridItem* row = grid.FindItemByCaption(kRowLongitude, rows)) grid.SetItemReal(row, longitude);
    if (CPropertyGridItem* row = grid.FindItemByCaption(kRowLatitude, rows)) grid.SetItemReal(row, latitude);
  }

  for (const CategoryLayout& category : kCategories) {
    if (category.caption == kCategoryLocation || category.caption == kCategoryCoordinates) continue;
    CPropertyGridItem* categoryItem = grid.FindItemByCaption(category.caption);
    if (!categoryItem) continue;
    for (const RowLayout& row : category.rows) {
      CPropertyGridItem* item = grid.FindItemByCaption(row.caption, categoryItem->ChildItems());
      if (!item) continue;
      if (row.real) grid.SetItemReal(item, weather.*row.real);
      if (row.integer) grid.SetItemInteger(item, weather.*row.integer);
    }
  }
}

void ZeroParameters(CVODiduvorData& weather) {
  for (const CategoryLayout& category : kCategories)
    for (const RowLayout& row : category.rows)
      if (row.real) weather.*row.real = 0.0;
  weather.JD = 0.0;
  weather.WD = 0.0;
  weather.XjJsRJC = 0.0;
  weather.ZRYPjXdSd = 0.0;
  weather.DjKtSwXdSd = 0.0;
  weather.XjKtDqTmDDj = 0;
  weather.DistrictCode = CVODiduvorData::kDistrictSevereColdA;  // code 1
}

}  // namespace weather_grid
