// The location tree: building it from the three location tables, finding and releasing nodes.

#include "admin/VODiduvorDataAdmin.h"

#include <cstddef>
#include <utility>

#include "admin/NodeArena.h"
#include "admin/NodeIndex.h"
#include "ostrel/ADORecordset.h"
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

CVODiduvorDataAdmin::CVODiduvorDataAdmin() : m_pNodes(std::make_unique<NodeArena>()) {}

CVODiduvorDataAdmin::~CVODiduvorDataAdmin() { ReleaseCityNodes(m_pRoot); }

CVODiduvorDataAdmin::tagCityNode* CVODiduvorDataAdmin::GetCityNodes(int rebuild) {
  if (rebuild == 0 && m_pRoot) return m_pRoot;
  ReleaseCityNodes(m_pRoot);
  m_strLastReadError.Empty();
  MakeCityNodes();  // the root exists whatever the build reports
  return m_pRoot;
}

// The nodes are made in the arena, so the whole tree goes at once: one destructor call per node
// and one free per block of nodes.
void CVODiduvorDataAdmin::ReleaseCityNodes(tagCityNode* node) {
  (void)node;  // always this administrator's root, or none
  m_pNodes->Clear();
  m_pRoot = nullptr;
}

// Builds the tree from three queries, one per level, in one pass over each.
//
// Each query is ordered by parent id and id, so that every parent's children come out in
// ascending id order and the parent is looked up once per run of equal parent ids.
// Parents are found by id in indexes of the rows already attached: this reads no row twice, runs
// the same three queries whatever the size of the catalogue, and attaches a row to its own
// parent also where two siblings share a name or a name is empty (a look-up by name first would
// take the first sibling of that name). Each level is read to the end of its result rather than
// for a row count taken beforehand: the count would cost a second run of the query, and on a
// shared database rows can come or go between the count and the read. A parent's child array
// starts with room for as many children as the parent before it had. Names are read straight into
// their nodes.
int CVODiduvorDataAdmin::MakeCityNodes() {
  m_pRoot = m_pNodes->Make(CString(kRootName), -1, nullptr, 1);
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();

  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  CString sql;
  sql.Format("select Id,Name from %s order by Id", country.GetTableName());
  Ostrel::CADORecordset countryRs(settings->GetLoadParamDatabase());
  // A query that failed, at its start or on the way: the reason is kept for the caller.
  const auto failed = [&](Ostrel::CADORecordset& rs) {
    m_strLastReadError = rs.LastErrorText();
    if (m_strLastReadError.IsEmpty()) m_strLastReadError = settings->GetLoadParamDatabase()->LastErrorText();
    if (m_strLastReadError.IsEmpty()) m_strLastReadError = settings->GetLastErrorText();
    return 0;
  };
  if (!country.ExecSql(sql, &countryRs)) return failed(countryRs);
  // A level whose query cannot run ends the build there, with the levels above it built.
  sql.Format("select Id,CId,Name from %s order by CId,Id", province.GetTableName());
  Ostrel::CADORecordset provinceRs;
  const bool provincesRun = province.ExecSql(sql, &provinceRs) != 0;
  sql.Format("select Id,PId,Name from %s order by PId,Id", city.GetTableName());
  Ostrel::CADORecordset cityRs;
  const bool citiesRun = provincesRun && city.ExecSql(sql, &cityRs) != 0;
  // The levels in one exchange with a database server; a query that failed there runs again
  // when it is read below, and says why.
  Ostrel::CADORecordset::RunTogether({&countryRs, &provinceRs, &cityRs});

  // Countries.
  if (countryRs.IsEOF()) return countryRs.LastErrorText().IsEmpty() ? 0 : failed(countryRs);
  NodeIndex countries;
  for (; !countryRs.IsEOF(); countryRs.MoveToNext()) {
    long id = 0;
    countryRs.ReadFieldAt(0, id);
    tagCityNode* node = m_pNodes->Make(id, m_pRoot, 1);
    countryRs.ReadFieldAt(1, node->NodeName);
    countries.Add(id, node);
  }
  countryRs.CloseRecordset();
  countries.Seal();
  country.Init();

  // A level's rows (Id, parent id, Name) under the parents already attached, one run of equal
  // parent ids at a time; each new node goes into children when given. A parent missing from
  // parents is told once per run, with lostText, and its rows are left out.
  auto attachLevel = [this](Ostrel::CADORecordset& rs, const NodeIndex& parents, const char* lostText, int expanded,
                            NodeIndex* children) {
    tagCityNode* parent = nullptr;
    long previousParentId = 0;
    for (bool first = true; !rs.IsEOF(); rs.MoveToNext(), first = false) {
      long id = 0;
      long parentId = 0;
      rs.ReadFieldAt(0, id);
      rs.ReadFieldAt(1, parentId);
      if (first || parentId != previousParentId) {
        previousParentId = parentId;
        const std::size_t previousRun = parent ? parent->Children.size() : 0;
        parent = parents.Find(parentId);
        if (!parent) AfxMessageBox(lostText, MB_ICONERROR | MB_OK);
        else parent->Children.reserve(previousRun);
      }
      if (!parent) continue;
      tagCityNode* node = m_pNodes->Make(id, parent, expanded);
      rs.ReadFieldAt(2, node->NodeName);
      if (children) children->Add(id, node);
    }
  };

  // Provinces, under the country whose ID is their CId.
  if (!provincesRun) return failed(provinceRs);
  if (provinceRs.IsEOF()) return provinceRs.LastErrorText().IsEmpty() ? 1 : failed(provinceRs);
  NodeIndex provinces;
  attachLevel(provinceRs, countries, kCountryLostText, 0, &provinces);
  provinceRs.CloseRecordset();
  provinces.Seal();
  province.Init();

  // Cities, under the attached province whose ID is their PId. A province that is missing, or
  // was left out because its country is missing, has no entry in the index.
  if (!citiesRun) return failed(cityRs);
  if (cityRs.IsEOF()) return cityRs.LastErrorText().IsEmpty() ? 1 : failed(cityRs);
  attachLevel(cityRs, provinces, kProvinceLostText, 1, nullptr);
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
