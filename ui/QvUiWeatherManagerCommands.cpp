// The commands of the weather manager that change the catalogue: add, modify, delete and copy.
// Each works on the current selection and the current data source, and ends with ShowUIData
// whenever the tables changed.

#include "admin/RecycleBin.h"
#include "records/CityWeatherStore.h"
#include "records/CodeValues.h"
#include "records/StoreFailure.h"
#include "ui/QvUiWeatherChildDlg.h"
#include "ui/QvUiWeatherManagerDlg.h"

namespace {

constexpr UINT kQuestionBox = MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2;  // Cancel is the default

}  // namespace

void CQvUiWeatherManagerDlg::OnBtnAdd() { RunEditor(CQvUiWeatherChildDlg::kModeAdd); }

void CQvUiWeatherManagerDlg::OnBtnModify() { RunEditor(CQvUiWeatherChildDlg::kModeModify); }

void CQvUiWeatherManagerDlg::RunEditor(int nMode) {
  CQvUiWeatherChildDlg editor(nullptr);
  editor.m_nMode = nMode;
  editor.m_country = m_country;
  editor.m_province = m_province;
  editor.m_city = m_city;
  editor.m_nDataSource = m_nDataSource;
  const INT_PTR result = editor.DoModal();
  // The editor may have stored a country or a province and still be cancelled.
  if (!editor.m_bChanged) return;

  // After a modify the selection follows what was stored (a new name, another province); after an
  // add that was completed it moves to the new city, so that the user sees what was made.
  if (result == IDOK) {
    m_country = editor.m_country;
    m_province = editor.m_province;
    m_city = editor.m_city;
  } else if (nMode == CQvUiWeatherChildDlg::kModeModify) {
    // A cancelled editor holds what was typed last, which may have been refused (the name of
    // another city): the selection is the edited city as it is stored now.
    SelectStoredCity();
  }
  ShowUIData();
}

void CQvUiWeatherManagerDlg::SelectStoredCity() {
  CQVCity city;
  CQVProvince province;
  CQVCountry country;
  // Unreadable rows leave the selection as it was before the editor opened.
  if (!city.ReadData(m_city.ID) || !province.ReadData(city.PId) || !country.ReadData(province.CId)) return;
  m_country = country;
  m_province = province;
  m_city = city;
}

void CQvUiWeatherManagerDlg::OnBtnDelete() {
  CString question;
  if (m_city.ID >= 1) {
    question.Format("确定要删除城市 [%s]/[%s]/[%s] 的气象资料吗？", m_country.Name, m_province.Name, m_city.Name);
    if (AfxMessageBox(question, kQuestionBox) != IDOK) return;
    if (!m_weatherAdmin.DeleteWeatherofCity(m_city)) return;  // the administrator told the user
    m_city.Init();
  } else if (m_province.ID >= 1) {
    question.Format("确定要删除省份 [%s]/[%s] 所属的城市气象资料吗？", m_country.Name, m_province.Name);
    if (AfxMessageBox(question, kQuestionBox) != IDOK) return;
    if (!m_weatherAdmin.DeleteWeatherOfProvince(m_country, m_province)) {
      // Kept for a city the tree did not show (another writer added it): the cities deleted are
      // gone, and the tree shows what is left, the province selected.
      if (m_weatherAdmin.LastDeletionStored()) {
        m_city.Init();
        ShowUIData();
      }
      return;
    }
    m_city.Init();
    m_province.Init();
  } else if (m_country.ID >= 1) {
    HTREEITEM selected = m_treeCity.GetSelectedItem();
    if (selected && m_treeCity.ItemHasChildren(selected)) {
      AfxMessageBox("请先删除该国家所属省份的气象资料！", MB_ICONEXCLAMATION);
      return;
    }
    question.Format("确定要删除国家 [%s] 吗？", m_country.Name);
    if (AfxMessageBox(question, kQuestionBox) != IDOK) return;
    if (!m_weatherAdmin.DeleteCountry(m_country)) {
      if (m_weatherAdmin.LastDeletionStored()) ShowUIData();  // kept: the provinces it holds are shown
      return;
    }
    m_country.Init();
  } else {
    return;
  }
  // The deleted level was reset, so the level above it is selected again; the tree and the grid
  // show that before the success is told, not the deleted rows behind the message.
  ShowUIData();
  AfxMessageBox("删除成功！", MB_ICONINFORMATION);
}

void CQvUiWeatherManagerDlg::OnBtnCopy() {
  using Quelmor::CityWeatherStep;
  using Quelmor::CityWeatherStoreOptions;

  CQVCity copy;
  copy.Name = kCopyPrefix + m_city.Name;
  MakeTrueJwd();  // the grid's coordinate rows left only the magnitudes in the record

  CityWeatherStoreOptions how;
  how.locations = CityWeatherStoreOptions::Locations::AddIfNotExist;
  // A city of that name exists in the province: one more prefix, and again.
  how.takenCityName = CityWeatherStoreOptions::TakenCityName::AddPrefix;
  how.cityNamePrefix = kCopyPrefix;
  how.source = m_nDataSource;
  how.writtenColumns = ~m_missingColumns;
  const Quelmor::CityWeatherStoreResult stored = Quelmor::StoreCityWeather(m_country, m_province, copy, m_weather, how);
  if (stored.writerLockBusy) {
    // Nothing was stored: another program holds the writer lock; a later try may work.
    AfxMessageBox(Quelmor::StoreFailureMessage("数据库正被其他程序写入，请稍后再试！", stored.failure), MB_ICONSTOP);
    return;
  }
  const bool unknown = Ostrel::CADODatabase::KindOfFailure(stored.failure) == Ostrel::CADODatabase::Failure::CommitUnknown;
  if (!stored.Succeeded()) Quelmor::MarkStoreFailureTold(stored.failure);
  switch (stored.failedStep) {
    case CityWeatherStep::None: break;
    case CityWeatherStep::Country:
    case CityWeatherStep::Province:
    case CityWeatherStep::City:
      AfxMessageBox(Quelmor::StoreFailureMessage("操作数据库失败！", stored.failure), MB_ICONSTOP);
      return;
    case CityWeatherStep::WeatherLookUp:
    case CityWeatherStep::WeatherWrite:
      AfxMessageBox(Quelmor::StoreFailureMessage(unknown ? "数据库连接在复制时中断，无法确定是否已保存！" : "操作数据库时出错！",
                                                 stored.failure),
                    MB_ICONSTOP);
      return;
  }

  // The copy becomes the selection, so that the user sees it next to its source.
  m_city = copy;
  ShowUIData();
}

void CQvUiWeatherManagerDlg::OnMenuUndoDelete() {
  std::vector<Quelmor::tagRecycledDeletion> deletions;
  CString error;
  if (!Quelmor::ListRecycledDeletions(deletions, error)) {
    AfxMessageBox(Quelmor::StoreFailureMessage("操作数据库失败！", error), MB_ICONSTOP);
    return;
  }
  if (deletions.empty()) {
    AfxMessageBox("没有可以撤销的删除。", MB_ICONINFORMATION);
    return;
  }
  const Quelmor::tagRecycledDeletion& latest = deletions.front();
  const char* kind = latest.Kind == "province" ? "省份" : latest.Kind == "country" ? "国家" : "城市";
  CString question;
  question.Format("确定要恢复%s [%s] 吗？", CString(kind), latest.Label);
  if (latest.Kind != "city" && latest.Cities > 0) question.Format("确定要恢复%s [%s] 及其 %d 个城市吗？", CString(kind), latest.Label, latest.Cities);
  if (latest.Kind == "cities") question.Format("确定要恢复 [%s] 的 %d 个城市吗？", latest.Label, latest.Cities);
  if (AfxMessageBox(question, kQuestionBox) != IDOK) return;
  const Quelmor::tagRestoreOutcome restored = Quelmor::RestoreRecycledDeletion(latest.ID);
  if (restored.result != Quelmor::RestoreResult::Restored) {
    AfxMessageBox(restored.userMessage,
                  restored.result == Quelmor::RestoreResult::Failed ? MB_ICONSTOP : MB_ICONEXCLAMATION);
    return;
  }
  // The place brought back becomes the selection, so that the user sees it.
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  if (restored.countryId > 0 && country.ReadData(restored.countryId)) {
    m_country = country;
    m_province.Init();
    m_city.Init();
    if (restored.provinceId > 0 && province.ReadData(restored.provinceId)) {
      m_province = province;
      if (restored.deletion.Kind == "city" && restored.cityId > 0 && city.ReadData(restored.cityId)) m_city = city;
    }
  }
  ShowUIData();
  AfxMessageBox(restored.userMessage, MB_ICONINFORMATION);
}

void CQvUiWeatherManagerDlg::OnMenuRestoreCodeValues() {
  if (m_city.ID < 1) return;
  if (m_nDataSource != 0) {
    AfxMessageBox("只有设计规范的数据表可以恢复规范值，请先选择《采暖通风与空气调节设计规范》。", MB_ICONEXCLAMATION);
    return;
  }
  CString question;
  question.Format("确定要将城市 [%s]/[%s]/[%s] 的气象参数恢复为 %s 的规范值吗？\n用户修改的值和规范未给出的值都将被清除。",
                  m_country.Name, m_province.Name, m_city.Name, CString(Quelmor::kDesignCodeEdition));
  if (AfxMessageBox(question, kQuestionBox) != IDOK) return;
  const Quelmor::tagCodeValuesOutcome restored = Quelmor::RestoreCodeValues(m_city.ID);
  if (!restored.restored) {
    if (!restored.failure.IsEmpty()) Quelmor::MarkStoreFailureTold(restored.failure);
    AfxMessageBox(Quelmor::StoreFailureMessage(restored.userMessage.GetString(), restored.failure),
                  restored.station ? MB_ICONSTOP : MB_ICONEXCLAMATION);
    return;
  }
  // The grid shows the row as stored now.
  ResetGridCity(m_country, m_province, m_city);
  AfxMessageBox(restored.userMessage, MB_ICONINFORMATION);
}
