#include "entry/ShowWeatherDlg.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "afx/afxbackend.h"
#include "afx/afxmodule.h"
#include "afx/afxmsgbox.h"
#include "entry/ModuleInit.h"
#include "entry/ScenarioPlayer.h"
#include "ostrel/ADORecordset.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

// Where the manager opens: a city to read by its id, or names that the tree finds itself; and the
// columns OK asks about when the chosen city has no value there (the values of a load calculation
// that the entry point hands on).
struct ManagerStart {
  std::optional<long> cityId;
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  Quelmor::WeatherColumnSet askedColumns = CQvUiWeatherManagerDlg::LoadCalculationColumns();
};

// The columns among the load calculation's that the named columns are.
Quelmor::WeatherColumnSet LoadColumnsOf(std::initializer_list<const char*> names) {
  Quelmor::WeatherColumnSet columns;
  for (const char* name : names)
    if (const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name)) columns.set(Quelmor::WeatherColumnIndex(*column));
  return columns & CQvUiWeatherManagerDlg::LoadCalculationColumns();
}

// The city with that id, its province and its country; a missing row leaves its record empty.
// Each row is found from the city's id, so that the three queries run in one exchange with a
// database server.
void ReadLocation(long cityId, CQVCountry& country, CQVProvince& province, CQVCity& city) {
  const CString provinceOfCity = "select PId from " + city.GetTableName() + " where ID=?";
  const CString countryOfProvince = "select CId from " + province.GetTableName() + " where ID=(" + provinceOfCity + ")";
  const Ostrel::Params id{cityId};
  Ostrel::CADORecordset cityRs, provinceRs, countryRs;
  if (!city.ExecSql("select * from " + city.GetTableName() + " where ID=?", id, &cityRs) ||
      !province.ExecSql("select * from " + province.GetTableName() + " where ID=(" + provinceOfCity + ")", id,
                        &provinceRs) ||
      !country.ExecSql("select * from " + country.GetTableName() + " where ID=(" + countryOfProvince + ")", id,
                       &countryRs))
    return;
  Ostrel::CADORecordset::RunTogether({&cityRs, &provinceRs, &countryRs});
  if (!cityRs.IsEOF()) city.MakeObjectFromRS(cityRs);
  if (!provinceRs.IsEOF()) province.MakeObjectFromRS(provinceRs);
  if (!countryRs.IsEOF()) country.MakeObjectFromRS(countryRs);
}

// Opens the shared connection before any window does, so that a database that cannot be used (a
// corrupt, locked or unreadable file, a server that does not answer) is said instead of showing
// an empty catalogue. False with the reason when it cannot be opened.
bool OpenCatalogue(CString& reason) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  if (db->IsOpen()) return true;
  CString why = settings->GetLastErrorText();
  if (why.IsEmpty()) why = db->LastErrorText();
  // The server's messages may span lines (libpq's do); the reason is one line.
  why.TrimRight();
  why.Replace("\r\n", " ");
  why.Replace("\n", " ");
  const CString database = settings->GetConnectionDisplayText();
  reason = database.IsEmpty() ? why : "cannot use the database " + database + ": " + why;
  return false;
}

// Runs the manager at start with data attached, on the window backend chosen for the program,
// the module's resources current while it runs; the host's are current again before the dialog
// is destroyed. Returns DoModal's result: -1 when the module did not start, IDCANCEL without
// opening it when there is no backend to show it or the database cannot be used (the reason goes
// to standard error, and for the database also to a message box on the backend).
INT_PTR RunManager(ManagerStart start, CVODiduvorData& data, CQVCity* chosenCity = nullptr) {
  if (!VODiduvorModuleReady()) return -1;
  CString reason;
  WindowBackendChoice choice = WindowBackendChoice::None;
  CWindowBackend* backend = AfxChooseWindowBackend(&reason, &choice);
  // Asked for headless with a script: the script's lines for this call act in the dialogs.
  const char* script = std::getenv("VODIDUVOR_UI_SCRIPT");
  if (backend != nullptr && choice == WindowBackendChoice::HeadlessRequested && script != nullptr && *script != '\0' &&
      !Quelmor::BeginScriptedCall(script, reason))
    backend = nullptr;
  if (backend == nullptr) {
    std::fprintf(stderr, "VODiduvor: the weather manager cannot open: %s\n", reason.GetString());
    return IDCANCEL;
  }
  CWindowBackendScope useBackend(*backend);
  if (!OpenCatalogue(reason)) {
    std::fprintf(stderr, "VODiduvor: the weather manager cannot open: %s\n", reason.GetString());
    AfxMessageBox("气象参数管理器无法打开：" + reason, MB_ICONERROR);  // the module's own language; the reason is the engine's
    return IDCANCEL;
  }
  if (start.cityId) ReadLocation(*start.cityId, start.country, start.province, start.city);
  CQvUiWeatherManagerDlg dialog;
  dialog.m_country = start.country;
  dialog.m_province = start.province;
  dialog.m_city = start.city;
  // Any source other than 0 is the handbook table; as 1 it is also the radio button that shows it.
  dialog.m_nDataSource = data.DataSource == 0 ? 0 : 1;
  dialog.AttachData(&data);
  dialog.AskForMissingValues(start.askedColumns);
  INT_PTR result = IDCANCEL;
  {
    // The dialog loads its templates and icons in DoModal; the host's resources are current again
    // when the switch ends, before the dialog is destroyed.
    CAfxResourceSwitch moduleResources(VODiduvorModule().hResource);
    result = dialog.DoModal();
  }
  if (chosenCity != nullptr) *chosenCity = dialog.m_city;
  return result;
}

ManagerStart StartAtCity(long cityId, Quelmor::WeatherColumnSet asked = CQvUiWeatherManagerDlg::LoadCalculationColumns()) {
  ManagerStart start;
  start.cityId = cityId;
  start.askedColumns = asked;
  return start;
}

}  // namespace

namespace Quelmor {

int ShowWeatherDlgByName(CString country, CString province, CString city, CVODiduvorData& data) {
  ManagerStart start;
  start.country.Name = country;
  start.province.Name = province;
  start.city.Name = city;
  RunManager(start, data);
  return 1;
}

int ShowWeatherDlgById(long cityId, CVODiduvorData& data) {
  return RunManager(StartAtCity(cityId), data) == IDOK ? 1 : 0;
}

int ShowWeatherDlgById1(long& cityId, CString& cityName, double& summerPressure, double& winterPressure) {
  CVODiduvorData data;
  CQVCity chosen;
  // Only the pressures are handed on.
  if (RunManager(StartAtCity(cityId, LoadColumnsOf({"XjDqy", "DjDqy"})), data, &chosen) != IDOK) return 0;
  cityId = chosen.ID;
  cityName = chosen.Name;
  summerPressure = data.XjDqy;
  winterPressure = data.DjDqy;
  return 1;
}

int ShowWeatherDlg() {
  // For browsing: no value is handed on, so OK asks about none.
  CVODiduvorData data;
  return RunManager(StartAtCity(1, {}), data) == IDOK ? 1 : 0;
}

}  // namespace Quelmor

int ShowWeatherDlg(long* cityId, CString* cityName, double* p1, double* p2, double* p3, double* p4,
                   double* p5, double* p6, int* dataSource) {
  CVODiduvorData data;
  // Without an id to start from, the manager opens at the root (no city has id 0). OK asks about
  // the missing values among those handed on below.
  const Quelmor::WeatherColumnSet asked = LoadColumnsOf({"XjDqy", "DjDqy", "XjKtSwGqWd", "DjKtSwGqWd"});
  const int result = RunManager(StartAtCity(cityId != nullptr ? *cityId : 0, asked), data) == IDOK ? 1 : 0;
  if (result == 0) return result;
  // A null output is one the caller does not want.
  if (cityId) *cityId = data.CId;
  if (cityName) *cityName = data.CityName;
  if (p1) *p1 = data.XjDqy;
  if (p2) *p2 = data.DjDqy;
  if (p3) *p3 = data.XjKtSwGqWd;
  if (p4) *p4 = data.ZRYPjXdSd;
  if (p5) *p5 = data.DjKtSwGqWd;
  if (p6) *p6 = data.DjKtSwXdSd;
  if (dataSource) *dataSource = data.DataSource;
  return result;
}
