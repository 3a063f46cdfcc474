#include "ui/WeatherGridLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "records/MoistAir.h"
#include "res/resource.h"
#include "vurorozod/PropertyTheme.h"
#include "zovo/WeatherColumns.h"

namespace weather_grid {

namespace {

constexpr const char* kDistrictChoices[] = {"严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区"};
constexpr const char* kEastWestChoices[] = {kEast, kWest};
constexpr const char* kNorthSouthChoices[] = {kSouth, kNorth};  // south first

using G = Quelmor::WeatherGridCategory;
constexpr PropertyItemStyle kEdit = ItemEditable;
constexpr PropertyItemStyle kView = ItemViewOnly;
constexpr PropertyItemStyle kList = ItemDropDownList;

constexpr RowLayout Text(const char* caption, RowShows shows, UINT id, PropertyItemStyle editor,
                         PropertyItemStyle manager, std::span<const char* const> choices = {}) {
  return RowLayout{caption, RowKind::Text, shows, nullptr, nullptr, id, editor, manager, choices, false};
}

// The rows that show no weather column, at their places in their categories.
struct PlacedRow {
  Quelmor::WeatherGridCategory category;
  int row;
  RowLayout layout;
};
const PlacedRow kTextRows[] = {
    {G::Location, 0, Text("国家", RowShows::CountryName, ID_ITEM_COUNTRY, kEdit, kView)},
    {G::Location, 1, Text("省份", RowShows::ProvinceName, ID_ITEM_PROVINCE, kEdit, kView)},
    {G::Location, 2, Text("城市", RowShows::CityName, ID_ITEM_CITY, kEdit, kList)},
    {G::Coordinates, 0, Text(kRowEastWest, RowShows::EastWest, 0, kList, kView, kEastWestChoices)},
    {G::Coordinates, 2, Text(kRowNorthSouth, RowShows::NorthSouth, 0, kList, kView, kNorthSouthChoices)},
};

// The categories in display order, with their captions.
constexpr std::pair<Quelmor::WeatherGridCategory, const char*> kCategoryCaptions[] = {
    {G::Location, kCategoryLocation}, {G::Coordinates, kCategoryCoordinates}, {G::Summer, kCategorySummer},
    {G::Winter, kCategoryWinter},     {G::Ground, kCategoryGround},           {G::Infiltration, kCategoryInfiltration},
};
constexpr std::size_t kCategoryCount = std::size(kCategoryCaptions);

// The row of a weather column: its number, edited in the editor; the climate zone as its text,
// chosen from a list.
RowLayout ColumnRow(const Quelmor::WeatherColumn& column) {
  if (column.unit == Quelmor::WeatherUnit::ZoneCode)
    return Text(column.grid.caption, RowShows::District, 0, kList, kView, kDistrictChoices);
  if (column.IsInteger())
    return RowLayout{column.grid.caption, RowKind::Integer, RowShows::Field, nullptr, column.integer, 0, kEdit, kView, {},
                     column.nullable};
  return RowLayout{column.grid.caption, RowKind::Real, RowShows::Field, column.real, nullptr, 0, kEdit, kView, {},
                   column.nullable};
}

// The grid's categories and rows, placed from the text rows above and the weather columns.
struct GridTable {
  std::array<std::vector<RowLayout>, kCategoryCount> rows;
  std::array<CategoryLayout, kCategoryCount> categories;
};

const GridTable& Table() {
  static const GridTable table = [] {
    std::array<std::vector<std::pair<int, RowLayout>>, kCategoryCount> placed;
    auto indexOf = [](Quelmor::WeatherGridCategory category) {
      std::size_t k = 0;
      while (k < kCategoryCount && kCategoryCaptions[k].first != category) ++k;
      return k;
    };
    for (const PlacedRow& row : kTextRows) placed[indexOf(row.category)].emplace_back(row.row, row.layout);
    for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns())
      if (column.InGrid()) placed[indexOf(column.grid.category)].emplace_back(column.grid.row, ColumnRow(column));

    GridTable built;
    for (std::size_t k = 0; k < kCategoryCount; ++k) {
      std::stable_sort(placed[k].begin(), placed[k].end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [row, layout] : placed[k]) built.rows[k].push_back(layout);
      built.categories[k] = {kCategoryCaptions[k].second, built.rows[k]};
    }
    return built;
  }();
  return table;
}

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
  return row.real ? &(targets.weather->*row.real) : nullptr;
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

std::span<const CategoryLayout> Categories() { return Table().categories; }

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
  for (const CategoryLayout& category : Categories()) {
    CPropertyGridItem* categoryItem = grid.AppendCategory(category.caption);
    for (const RowLayout& row : category.rows) {
      CPropertyGridItem* item = grid.AppendChild(categoryItem, MakeRow(row, targets));
      if (!item) continue;
      Link(grid, item, row, owner, targets);
      if (row.id != 0) grid.SetItemId(item, row.id);
      grid.SetItemStyle(item, row.StyleFor(owner));
      if (owner == GridOwner::Editor) {
        for (const char* choice : row.editorChoices) grid.AddChoice(item, choice);
        if (row.mayBeCleared) grid.SetItemNoValueAllowed(item, TRUE);
      }
    }
  }
  for (CPropertyGridItem* categoryItem : grid.GetCategories()) grid.ExpandItem(categoryItem);
  grid.ApplyTheme(Quelmor::GetPropertyTheme());
}

CPropertyGridItem* FindRow(const CPropertyGrid& grid, const char* category, const char* caption) {
  CPropertyGridItem* categoryItem = grid.FindItemByCaption(category);
  if (!categoryItem) return nullptr;
  return grid.FindItemByCaption(caption, categoryItem->ChildItems());
}

CPropertyGridItem* FindColumnRow(const CPropertyGrid& grid, const Quelmor::WeatherColumn& column) {
  for (const auto& [category, caption] : kCategoryCaptions)
    if (category == column.grid.category && column.InGrid()) return FindRow(grid, caption, column.grid.caption);
  return nullptr;
}

bool ShowsNoValue(const CPropertyGrid& grid, const CPropertyGridItem& row) {
  return row.GetKind() == PropertyItemKind::Text ? grid.GetItemText(&row).IsEmpty() : !row.HasValue();
}

CString EastWestOf(double longitude) { return longitude >= 0.0 ? kEast : kWest; }
CString NorthSouthOf(double latitude) { return latitude >= 0.0 ? kNorth : kSouth; }

namespace {

// The rows of the missing columns without a value; see ShowWeatherValues.
void ShowMissingValues(CPropertyGrid& grid, const Quelmor::WeatherColumnSet& missing) {
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (!column.InGrid() || !missing.test(Quelmor::WeatherColumnIndex(column))) continue;
    CPropertyGridItem* row = FindColumnRow(grid, column);
    if (!row) continue;
    if (row->GetKind() == PropertyItemKind::Text)
      grid.SetItemText(row, CString());
    else
      grid.SetItemNoValue(row);
  }
  // A hemisphere without its coordinate is no data either.
  const std::pair<const char*, const char*> hemispheres[] = {{kRowLongitude, kRowEastWest},
                                                            {kRowLatitude, kRowNorthSouth}};
  for (const auto& [coordinate, hemisphere] : hemispheres) {
    CPropertyGridItem* coordinateRow = FindRow(grid, kCategoryCoordinates, coordinate);
    CPropertyGridItem* hemisphereRow = FindRow(grid, kCategoryCoordinates, hemisphere);
    if (coordinateRow && hemisphereRow && !coordinateRow->HasValue()) grid.SetItemText(hemisphereRow, CString());
  }
}

}  // namespace

void ShowWeatherValues(CPropertyGrid& grid, const GridTargets& targets, const Quelmor::WeatherColumnSet& missing) {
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

  for (const CategoryLayout& category : Categories()) {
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
  ShowMissingValues(grid, missing);
}

void ShowMoistAirTips(CPropertyGrid& grid, const CVODiduvorData& weather, const Quelmor::WeatherColumnSet& missing) {
  const Quelmor::DesignMoistAir moistAir = Quelmor::DesignMoistAirOf(weather, missing);
  CString summer, winter;
  if (moistAir.summer) {
    summer.Format("夏季空调室外计算点：含湿量 %.2f g/kg干空气，焓 %.2f kJ/kg干空气，露点温度 %.2f ℃"
                  "（由空调室外干球温度、湿球温度和夏季大气压算得）",
                  moistAir.summer->humidityRatioGPerKg, moistAir.summer->enthalpyKJPerKg, moistAir.summer->dewPointC);
  }
  if (moistAir.winter) {
    winter.Format("冬季空调室外计算点：含湿量 %.2f g/kg干空气，焓 %.2f kJ/kg干空气"
                  "（由冬季室外空调计算干球温度、空调相对湿度和冬季大气压算得）",
                  moistAir.winter->humidityRatioGPerKg, moistAir.winter->enthalpyKJPerKg);
  }
  const std::pair<const char*, const CString*> rows[] = {
      {"XjDqy", &summer}, {"XjKtSwGqWd", &summer}, {"XjKtSwSqWd", &summer},
      {"DjDqy", &winter}, {"DjKtSwGqWd", &winter}, {"ZlYPjXdSd", &winter},
  };
  for (const auto& [name, tip] : rows) {
    const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name);
    if (CPropertyGridItem* row = column ? FindColumnRow(grid, *column) : nullptr) grid.SetItemToolTip(row, *tip);
  }
}

void ZeroParameters(CVODiduvorData& weather) {
  // The record's defaults are these values: 0, and climate zone 1.
  Quelmor::ResetWeatherColumns(weather);
}

Quelmor::WeatherColumnSet ColumnsChangedFromCode(const CVODiduvorData& weather, const Quelmor::WeatherColumnSet& missing,
                                                 const Quelmor::tagWeatherProvenance& provenance, int source) {
  if (source != 0 || !provenance.Known || !provenance.Changed || provenance.StationId < 1) return {};
  const Quelmor::tagStationDetails* station = Quelmor::FindShippedStation(provenance.StationId);
  const Quelmor::WeatherCsvRow* code = station ? Quelmor::FindShippedCodeRow(*station) : nullptr;
  return code ? Quelmor::ColumnsDifferingFromCode(weather, missing, *code) : Quelmor::WeatherColumnSet{};
}

void MarkChangedRows(CPropertyGrid& grid, const Quelmor::WeatherColumnSet& changed) {
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (!column.InGrid()) continue;
    if (CPropertyGridItem* row = FindColumnRow(grid, column))
      grid.SetItemMarked(row, changed.test(Quelmor::WeatherColumnIndex(column)));
  }
}

}  // namespace weather_grid
