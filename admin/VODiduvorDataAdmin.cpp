// The location tree: building it from the three location tables, finding and releasing nodes.

#include "admin/VODiduvorDataAdmin.h"

#include <algorithm>
#include <utility>

#include "admin/NodeIndex.h"
#include "afx/afxmsgbox.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr const char* kCountryLostText = "国家信息丢失？！";
constexpr const char* kProvinceLostText = "省份丢失？！";

// The first child whose name equals name or whose id equals id, the name test first.
CVODiduvorDataAdmin::tagCityNode* FindChild(const CVODiduvorDataAdmin::tagCityNode* parent,
                                            const CString& name, long id) {
  if (!parent) return nullptr;
  for (CVODiduvorDataAdmin::tagCityNode* child : parent->Children) {
    if (child->NodeName == name || child->NodeId == id) return child;
  }
  return nullptr;
}

}  // namespace

CVODiduvorDataAdmin::tagCityNode::tagCityNode(CString name, long id, tagCityNode* parent,
                                              int expanded)
    : NodeName(std::move(name)), Expanded(expanded), NodeId(id), Parent(parent) {
  if (parent) parent->Children.push_back(this);
}

CVODiduvorDataAdmin::tagCityNode::~tagCityNode() = default;

CVODiduvorDataAdmin::CVODiduvorDataAdmin() = default;

CVODiduvorDataAdmin::~CVODiduvorDataAdmin() { ReleaseCityNodes(m_pRoot); }

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::GetCityNodes(int rebuild) {
  if (rebuild == 0 && m_pRoot) return m_pRoot;
  ReleaseCityNodes(m_pRoot);
  MakeCityNodes();  // the root exists whatever the build reports
  return m_pRoot;
}

void CVODiduvorDataAdmin::ReleaseCityNodes(tagCityNode* node) {
  FreeSubtree(node);
  m_pRoot = nullptr;
}

void CVODiduvorDataAdmin::FreeSubtree(tagCityNode* node) {
  if (!node) return;
  for (tagCityNode* child : node->Children) FreeSubtree(child);
  delete node;
}

// Three queries, one per level, each ordered by parent id and id, so that every parent's children
// come out in ascending id order and the parent is looked up once per run of equal parent ids.
// Parents are found by id in indexes of the rows already attached: this reads no row twice, runs
// the same three queries whatever the size of the catalogue, and attaches a row to its own
// parent also where two siblings share a name or a name is empty (a look-up by name first would
// take the first sibling of that name).
int CVODiduvorDataAdmin::MakeCityNodes() {
  m_pRoot = new tagCityNode(CString(kRootName), -1, nullptr, 1);
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();

  // Countries.
  CQVCountry country;
  CString sql;
  sql.Format("select Id,Name from %s order by Id", country.GetTableName());
  Ostrel::CADORecordset countryRs(settings->GetLoadParamDatabase());
  if (!country.ExecSql(sql, &countryRs)) return 0;
  int rowCount = countryRs.RowCount();
  if (rowCount < 1) return 0;
  NodeIndex countries;
  countries.Reserve(rowCount);
  m_pRoot->Children.reserve(static_cast<std::size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row) {
    long id = 0;
    CString name;
    countryRs.ReadFieldAt(0, id);
    countryRs.ReadFieldAt(1, name);
    countries.Add(id, new tagCityNode(std::move(name), id, m_pRoot, 1));
    countryRs.MoveToNext();
  }
  countryRs.CloseRecordset();
  countries.Seal();
  country.Init();

  // Provinces, under the country whose ID is their CId.
  CQVProvince province;
  sql.Format("select Id,CId,Name from %s order by CId,Id", province.GetTableName());
  Ostrel::CADORecordset provinceRs;
  if (!province.ExecSql(sql, &provinceRs)) return 0;
  rowCount = provinceRs.RowCount();
  if (rowCount < 1) return 1;
  NodeIndex provinces;
  provinces.Reserve(rowCount);
  tagCityNode* countryNode = nullptr;
  long previousCountryId = 0;
  for (int row = 0; row < rowCount; ++row) {
    long id = 0;
    long countryId = 0;
    CString name;
    provinceRs.ReadFieldAt(0, id);
    provinceRs.ReadFieldAt(1, countryId);
    provinceRs.ReadFieldAt(2, name);
    if (row == 0 || countryId != previousCountryId) {
      previousCountryId = countryId;
      countryNode = countries.Find(countryId);
      if (!countryNode) AfxMessageBox(kCountryLostText, MB_ICONERROR | MB_OK);
    }
    if (countryNode) provinces.Add(id, new tagCityNode(std::move(name), id, countryNode, 0));
    provinceRs.MoveToNext();
  }
  provinceRs.CloseRecordset();
  provinces.Seal();
  province.Init();

  // Cities, under the attached province whose ID is their PId. A province that is missing, or
  // was left out because its country is missing, has no entry in the index.
  CQVCity city;
  sql.Format("select Id,PId,Name from %s order by PId,Id", city.GetTableName());
  Ostrel::CADORecordset cityRs;
  if (!city.ExecSql(sql, &cityRs)) return 0;
  rowCount = cityRs.RowCount();
  if (rowCount < 1) return 1;
  tagCityNode* provinceNode = nullptr;
  long previousProvinceId = 0;
  for (int row = 0; row < rowCount; ++row) {
    long id = 0;
    long provinceId = 0;
    CString name;
    cityRs.ReadFieldAt(0, id);
    cityRs.ReadFieldAt(1, provinceId);
    cityRs.ReadFieldAt(2, name);
    if (row == 0 || provinceId != previousProvinceId) {
      previousProvinceId = provinceId;
      provinceNode = provinces.Find(provinceId);
      if (!provinceNode) AfxMessageBox(kProvinceLostText, MB_ICONERROR | MB_OK);
    }
    if (provinceNode) new tagCityNode(std::move(name), id, provinceNode, 1);  // owned by parent
    cityRs.MoveToNext();
  }
  cityRs.CloseRecordset();
  return 1;
}

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::FindCountryNode(CQVCountry& country) {
  return FindChild(m_pRoot, country.Name, country.ID);
}

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::FindProvinceNode(CQVCountry& country,
                                                                       CQVProvince& province) {
  return FindChild(FindCountryNode(country), province.Name, province.ID);
}

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::FindCityNode(CQVCountry& country,
                                                                   CQVProvince& province,
                                                                   CQVCity& city) {
  return FindChild(FindProvinceNode(country, province), city.Name, city.ID);
}

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::FindProvinceNodeById(
    long provinceId) const {
  if (!m_pRoot) return nullptr;
  for (tagCityNode* countryNode : m_pRoot->Children) {
    for (tagCityNode* provinceNode : countryNode->Children) {
      if (provinceNode->NodeId == provinceId) return provinceNode;
    }
  }
  return nullptr;
}
