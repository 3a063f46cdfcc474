#pragma once
// One run of the weather manager for an entry point (the C++ entry points and the C interface's
// picker): where it opens, the window it is modal to, and how it ended.

#include <optional>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

// Where the manager opens: a city to read by its id, or names that the tree finds itself.
struct WeatherManagerStart {
  std::optional<long> cityId;
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  // A window of the host (an X11 window id, an HWND) the manager is modal to; 0 for none.
  UINT_PTR nativeOwner = 0;
  // The values of a load calculation that the caller hands on: OK asks before it hands over a
  // city whose row has none of one of them. Unset: all of them
  // (CQvUiWeatherManagerDlg::LoadCalculationColumns).
  std::optional<Quelmor::WeatherColumnSet> askedColumns;
};

// Why a manager did not open.
enum class WeatherManagerRefusal {
  None,
  ModuleNotReady,  // the module did not start (its start-up said why)
  WrongThread,     // called off the program's main thread
  NoWindow,        // no backend to show it (no display), or a script that cannot be played
  Database,        // the database cannot be used (also said in an error box on the backend)
};

struct WeatherManagerRun {
  INT_PTR result = IDCANCEL;  // DoModal's: IDOK, IDCANCEL; IDCANCEL when refused
  WeatherManagerRefusal refusal = WeatherManagerRefusal::None;
  CString reason;  // a refusal's, one line
  CQVCity chosenCity;  // the city selected when the manager closed
  // On IDOK: the columns the row the host received holds no value for (every column when the
  // city has no row in the table shown).
  Quelmor::WeatherColumnSet missing;
};

// Runs the manager at start with data attached (data.DataSource chooses the table shown first),
// on the window backend chosen for the program, the module's resources current while it runs;
// the host's are current again before the dialog is destroyed. Windows open only on the
// program's main thread. A refusal writes nothing to standard error: the caller says it.
WeatherManagerRun RunWeatherManager(WeatherManagerStart start, CVODiduvorData& data);
