// The weather row of a city and the deletions of cities, provinces and countries.
//
// Deletions are plain statements on the load-parameter database, not grouped into a transaction:
// every statement that succeeded stays done when a later one fails. Ids of deletions are integers
// written in decimal; table names come from the settings, which accept plain identifiers only.

#include <cstddef>

#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxmsgbox.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

// Runs "delete from <table> where <column>=<id>"; on failure tells the user which table, with
// the given icon flags, and returns 0.
int RunDelete(const CString& table, const char* column, long id, UINT iconFlags) {
  CString sql;
  sql.Format("delete from %s where %s=%ld", table, column, id);
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
  if (db->RunStatement(sql)) return 1;
  CString text;
  text.Format("删除表 \"%s\" 时出错!", table);
  AfxMessageBox(text, iconFlags | MB_OK);
  return 0;
}

// A deletion of many rows from a damaged file could spread the damage: such a file is checked
// first (a quick check of SQLite; nothing on a server) and left alone with the error icon.
int CheckBeforeManyDeletions() {
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
  if (!db->IsOpen() || db->QuickCheck()) return 1;  // a closed database fails the deletion itself
  AfxMessageBox("数据库文件已损坏，未删除任何数据！", MB_ICONERROR | MB_OK);
  return 0;
}

}  // namespace

int CVODiduvorDataAdmin::GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource) {
  Quelmor::WeatherColumnSet missing;
  return GetWeatherOfCity(weather, cityId, dataSource, missing);
}

int CVODiduvorDataAdmin::GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource,
                                          Quelmor::WeatherColumnSet& missing) {
  weather.Init();
  missing.set();
  if (cityId <= 0) return 1;
  // The id is bound, so every city reads through the one prepared statement of its table. A
  // failed query reads as no row.
  Quelmor::WeatherRowState state;
  bool found = false;
  if (weather.ReadRowOfCity(cityId, dataSource == 0 ? 0 : 1, state, found) && found) missing = state.missing;
  return 1;
}

int CVODiduvorDataAdmin::DeleteWeatherofCity(CQVCity& city) {
  const long cityId = city.ID;
  if (!RunDelete(city.GetTableName(), "Id", cityId, MB_ICONERROR)) return 0;
  // Both data sources: no weather row outlives its city.
  CVODiduvor weather;
  if (!RunDelete(weather.GetTableName(), "CId", cityId, MB_ICONERROR)) return 0;
  if (!RunDelete(weather.GetNewTableName(), "CId", cityId, MB_ICONERROR)) return 0;
  return 1;
}

int CVODiduvorDataAdmin::DeleteWeatherOfProvince(CQVCountry& country, CQVProvince& province) {
  (void)country;  // the province is found by its own id: siblings may share a name
  if (!CheckBeforeManyDeletions()) return 0;
  if (tagCityNode* provinceNode = FindProvinceNodeById(province.ID)) {
    const std::size_t cityCount = provinceNode->Children.size();
    CQVCity key;
    for (std::size_t i = 0; i < cityCount; ++i) {
      key.ID = static_cast<int>(provinceNode->Children[i]->NodeId);
      DeleteWeatherofCity(key);  // a failing city has told the user; the others go on
    }
  }
  return RunDelete(province.GetTableName(), "Id", province.ID, 0);
}

int CVODiduvorDataAdmin::DeleteCountry(CQVCountry& country) {
  if (!CheckBeforeManyDeletions()) return 0;
  return RunDelete(country.GetTableName(), "Id", country.ID, MB_ICONERROR);
}
