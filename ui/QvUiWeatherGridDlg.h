#pragma once
// CQvUiWeatherGridDlg: what the city editor and the weather manager share, the members their
// parameter grid works on and the steps both take on them. Neither a host nor a script makes one
// itself; the two dialogs derive from it, and their run-time class names CDialog as their base.
//
// The members come first in both dialogs, in this order. While a record is shown, m_weather's JD
// and WD hold magnitudes (degrees), linked to the rows "经度" and "纬度", and the signs live only in
// m_strEastWest and m_strNorthSouth.

#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxwin.h"
#include "records/Export.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "toolkitpro/PropertyGrid.h"
#include "ui/DialogAnchors.h"
#include "zovo/WeatherColumns.h"

namespace weather_grid {
struct GridTargets;
}

class VODIDUVOR_API CQvUiWeatherGridDlg : public CDialog {
 public:
  // The location shown (the manager's current selection; what the editor writes). The caller
  // sets it before DoModal.
  CQVCountry m_country;
  CQVProvince m_province;
  CQVCity m_city;
  // The weather table read and written: 0 the design-code table, 1 the handbook table; set by the
  // caller (the manager's radio buttons change it).
  int m_nDataSource = 0;

 protected:
  CQvUiWeatherGridDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

  // Reads the city's weather row (the manager's also owns the location tree).
  CVODiduvorDataAdmin m_weatherAdmin;
  CPropertyGrid m_grid;  // owns its rows

  // Texts of the rows "东西经", "南北纬" and "建筑气候分区".
  CString m_strEastWest;
  CString m_strNorthSouth;
  CString m_strDistrict;

  // The weather row shown; JD and WD as magnitudes while shown.
  CVODiduvor m_weather;
  // The columns m_weather's row held no value for: they read as defaults, which are not data.
  Quelmor::WeatherColumnSet m_missingColumns;

  // The hemisphere texts from the signs of m_weather's JD and WD; zero counts as east and north.
  void MakeJWD();
  // What the grid's rows show: the names, the three texts and m_weather.
  weather_grid::GridTargets GridTargets();

  // Where the controls go when the user resizes the dialog: the grid (and its frame) takes the
  // room, OK and Cancel stay at the right of the foot. A dialog anchors its own controls after
  // AnchorGridAndButtons, then captures the places (m_anchors.Capture) in OnInitDialog.
  CDialogAnchors m_anchors;
  void AnchorGridAndButtons();
  // WM_SIZE (each dialog's message map sends it here). Once the places are captured, the size is
  // also the one a dialog of this template opens with again in this process.
  void OnSize(UINT nType, int cx, int cy);
  // After m_anchors.Capture: gives the dialog the size the user last gave one of its template in
  // this process (an editor made tall enough for every row opens so again), about the same centre.
  void RestoreUserSize();
};
