#pragma once
// CQvUiWeatherChildDlg: the modal editor in which the user adds a city with its weather
// parameters (m_nMode 1) or modifies the current city and its parameters (m_nMode 2). The caller
// sets the mode, the location and the data source, runs DoModal and then reads m_bChanged (and may
// take the location back as it was written):
//
//   CQvUiWeatherChildDlg editor(nullptr);
//   editor.m_nMode = 2;
//   editor.m_country = country; editor.m_province = province; editor.m_city = city;
//   editor.m_nDataSource = 0;
//   editor.DoModal();
//   if (editor.m_bChanged) { city = editor.m_city; ... }
//
// On OK the input is checked (names not empty, the eight infiltration corrections from 0 to 1,
// every value the user gives within the range a station's value lies in), then the country, the province, the city and the city's weather row are written. Each failure
// tells the user, selects the row concerned and leaves the dialog open.

#include "records/Export.h"
#include "ui/QvUiWeatherGridDlg.h"

// The members shared with the manager (the grid, the location, the weather row, the data source)
// are CQvUiWeatherGridDlg's; the editor's own follow.
class VODIDUVOR_API CQvUiWeatherChildDlg : public CQvUiWeatherGridDlg {
  DECLARE_DYNAMIC(CQvUiWeatherChildDlg)

 public:
  // Modes.
  static constexpr int kModeAdd = 1;
  static constexpr int kModeModify = 2;

  explicit CQvUiWeatherChildDlg(CWnd* pParent = nullptr);
  ~CQvUiWeatherChildDlg() override;

 private:
  // The row as read: unless the user changes them, the columns it held no value for
  // (m_missingColumns) are left without a value, not stored as zeros.
  CVODiduvor m_weatherAsRead;

 public:
  int m_nMode = 0;        // kModeAdd or kModeModify; set by the caller
  int m_bChanged = 0;     // non-zero once a location record or the weather row was written

 private:
  // Row ids of the country and province as handed in. In modify mode every OK starts from them,
  // because a refused OK can leave m_country or m_province holding another row of the typed name.
  int m_nEditedCountryId = 0;
  int m_nEditedProvinceId = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  // Non-zero when the input may be written; otherwise the user was told and the row selected.
  int CheckData();
  // The sign step of the check: DistrictCode from its text, the signs of JD and WD from the
  // hemisphere rows.
  void ApplySigns();
  // The columns the grid shows empty (never given a value, or cleared by the user); for columns
  // outside the grid, those the row held no value for.
  Quelmor::WeatherColumnSet EmptyColumns() const;
  // Every column but the empty ones.
  Quelmor::WeatherColumnSet ColumnsToWrite() const;
  // The empty columns that the row held a value for: the user cleared them, and they are stored
  // as no value.
  Quelmor::WeatherColumnSet ClearedColumns() const;
  // Tells the user (exclamation icon) and selects the row concerned.
  void RefuseRow(const CString& message, CPropertyGridItem* row);
  // Asks before storing two values that contradict each other (Quelmor::WeatherRelations) where
  // this edit gave one of them its value; false (the row of a typed value selected) when the
  // user goes back to the values.
  bool ConfirmContradictions(const Quelmor::WeatherColumnSet& written);

  void DrawUI();
  void ShowUIData();
  void ResetGridCity(CQVCountry& country, CQVProvince& province, CQVCity& city);

  DECLARE_MESSAGE_MAP()
};
