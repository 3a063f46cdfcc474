#pragma once
// The module's exported entry points: they open the weather manager on a city and hand the city
// the user chose, with its outdoor design parameters, back to the host program. Each call runs
// the manager modally with the module's resources current and returns when it closes.
//
//   CVODiduvorData data;           // data.DataSource chooses the table shown first
//   if (Quelmor::ShowWeatherDlgById(cityId, data) == 1) use(data.CId, data.XjDqy);  // Pa
//
// On OK the record holds the chosen city's id (CId), its three names, JD and WD in signed radians,
// pressures in Pa, relative humidities as fractions and the data source shown last. On Cancel
// nothing is written. Before it hands over a city whose row in the table shown has no value for
// one of the values of a load calculation that the call hands on (the heating, the winter and the
// summer air-conditioning temperatures, the two pressures: the host would read 0 there), OK asks
// the user, naming the table and the missing rows; Cancel, the default, keeps the manager open.
//
// The manager opens on the backend AfxChooseWindowBackend (afx/afxbackend.h) picks: real windows
// when a display is there, the headless backend when the program or VODIDUVOR_UI=headless asks
// for it. When there is none, one line on standard error says why and the call returns as Cancel
// does. So does a call whose database cannot be used (a corrupt, locked or unreadable file, a
// server that does not answer), which also shows the reason in an error box on the backend (in
// the module's Chinese), instead of a manager on an empty catalogue. Windows open only on the
// program's main thread: from another thread the call also returns as Cancel, with one line.

#include "afx/afxstr.h"
#include "records/Export.h"
#include "zovo/VODiduvorData.h"

namespace Quelmor {

// Opens the manager on the city of these names. Always returns 1; data is filled only on OK.
VODIDUVOR_API int ShowWeatherDlgByName(CString country, CString province, CString city, CVODiduvorData& data);

// Opens the manager on the city with this id. 1 when the user confirmed with OK (data filled),
// else 0.
VODIDUVOR_API int ShowWeatherDlgById(long cityId, CVODiduvorData& data);

// As ShowWeatherDlgById with a record of its own. On OK (result 1) cityId and cityName become the
// chosen city's, summerPressure and winterPressure its XjDqy and DjDqy in Pa; on Cancel (0) the
// four arguments are untouched.
VODIDUVOR_API int ShowWeatherDlgById1(long& cityId, CString& cityName, double& summerPressure,
                                      double& winterPressure);

// Opens the manager on city 1 for browsing and editing; 1 for OK, 0 for Cancel.
VODIDUVOR_API int ShowWeatherDlg();

}  // namespace Quelmor

// The undecorated entry point, found by name with dlsym. Opens the manager on *cityId. On OK the
// outputs receive: cityId the chosen city's id, cityName its name, p1 XjDqy and p2 DjDqy (Pa),
// p3 XjKtSwGqWd and p5 DjKtSwGqWd (degrees C), p4 ZRYPjXdSd and p6 DjKtSwXdSd (fractions),
// dataSource the data source shown last. Returns what Quelmor::ShowWeatherDlgById returned;
// the outputs are written only when that is non-zero.
extern "C" VODIDUVOR_API int ShowWeatherDlg(long* cityId, CString* cityName, double* p1, double* p2,
                                            double* p3, double* p4, double* p5, double* p6,
                                            int* dataSource);
