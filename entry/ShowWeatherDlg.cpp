#include "entry/ShowWeatherDlg.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "afx/afxbackend.h"
#include "afx/afxmodule.h"
#include "afx/afxmsgbox.h"
#include "entry/CatalogueConnection.h"
#include "entry/ModuleInit.h"
#include "entry/ScenarioPlayer.h"
#include "entry/WeatherManagerRun.h"
#include "os/Environment.h"
#include "os/Thread.h"
#include "ostrel/ADORecordset.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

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

// A refused manager is one line on standard error, as Cancel.
INT_PTR RunManager(const WeatherManagerStart& start, CVODiduvorData& data, CQVCity* chosenCity = nullptr) {
  const WeatherManagerRun run = RunWeatherManager(start, data);
  if (run.refusal == WeatherManagerRefusal::ModuleNotReady) return -1;
  if (run.refusal != WeatherManagerRefusal::None)
    std::fprintf(stderr, "%s: the weather manager cannot open: %s\n", CQVDBGlobalSetting::GetNoteName().GetString(),
                 run.reason.GetString());
  if (chosenCity != nullptr) *chosenCity = run.chosenCity;
  return run.result;
}

WeatherManagerStart StartAtCity(long cityId, std::optional<Quelmor::WeatherColumnSet> asked = std::nullopt) {
  WeatherManagerStart start;
  start.cityId = cityId;
  start.askedColumns = asked;
  return start;
}

// The columns among the load calculation's that the named columns are: those a call hands on.
Quelmor::WeatherColumnSet LoadColumnsOf(std::initializer_list<const char*> names) {
  Quelmor::WeatherColumnSet columns;
  for (const char* name : names)
    if (const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name)) columns.set(Quelmor::WeatherColumnIndex(*column));
  return columns & CQvUiWeatherManagerDlg::LoadCalculationColumns();
}

}  // namespace

WeatherManagerRun RunWeatherManager(WeatherManagerStart start, CVODiduvorData& data) {
  WeatherManagerRun run;
  const auto refuse = [&run](WeatherManagerRefusal refusal, const CString& reason) {
    run.refusal = refusal;
    run.reason = reason;
    return run;
  };
  if (!VODiduvorModuleReady()) return refuse(WeatherManagerRefusal::ModuleNotReady, "the module did not start");
  // The toolkits keep their loop, and their clean-up at exit, on the main thread: a window opened
  // from another would run without them and break the program's exit.
  if (!VdvOs::IsMainThread())
    return refuse(WeatherManagerRefusal::WrongThread,
                  "called from a thread other than the program's main thread: windows open only on the main thread");
  CString reason;
  WindowBackendChoice choice = WindowBackendChoice::None;
  CWindowBackend* backend = AfxChooseWindowBackend(&reason, &choice);
  // Asked for headless with a script: the script's lines for this call act in the dialogs.
  const std::optional<std::string> script = VdvOs::GetNonEmptyEnvironment("VODIDUVOR_UI_SCRIPT");
  if (backend != nullptr && choice == WindowBackendChoice::HeadlessRequested && script &&
      !Quelmor::BeginScriptedCall(script->c_str(), reason))
    backend = nullptr;
  if (backend == nullptr) return refuse(WeatherManagerRefusal::NoWindow, reason);
  CWindowBackendScope useBackend(*backend);
  CString reasonForPeople;
  if (!OpenSharedCatalogue(reason, &reasonForPeople)) {
    AfxMessageBox("气象参数管理器无法打开。" + reasonForPeople + "。", MB_ICONERROR);
    return refuse(WeatherManagerRefusal::Database, reason);
  }
  if (start.cityId) ReadLocation(*start.cityId, start.country, start.province, start.city);
  CQvUiWeatherManagerDlg dialog;
  dialog.m_country = start.country;
  dialog.m_province = start.province;
  dialog.m_city = start.city;
  dialog.SetNativeOwner(start.nativeOwner);
  // Any source other than 0 is the handbook table; as 1 it is also the radio button that shows it.
  dialog.m_nDataSource = data.DataSource == 0 ? 0 : 1;
  dialog.AttachData(&data);
  if (start.askedColumns) dialog.AskForMissingValues(*start.askedColumns);
  {
    // The dialog loads its templates and icons in DoModal; the host's resources are current again
    // when the switch ends, before the dialog is destroyed.
    CAfxResourceSwitch moduleResources(VODiduvorModule().hResource);
    run.result = dialog.DoModal();
  }
  run.chosenCity = dialog.m_city;
  run.missing = dialog.GetShownMissingColumns();
  return run;
}

namespace Quelmor {

int ShowWeatherDlgByName(CString country, CString province, CString city, CVODiduvorData& data) {
  WeatherManagerStart start;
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
  return RunManager(StartAtCity(1, Quelmor::WeatherColumnSet{}), data) == IDOK ? 1 : 0;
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
