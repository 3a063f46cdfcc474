#pragma once
// CVODiduvorDataAdmin: the in-memory location tree (root, countries, provinces, cities) built
// from the three location tables, look-up of its nodes, the weather row of a city, and the
// deletion of a city, of the cities of a province, and of a country.
//
//   CVODiduvorDataAdmin admin;
//   CVODiduvorDataAdmin::tagCityNode* root = admin.GetCityNodes(1);   // fresh tree
//   for (auto* country : root->Children) { ... country->NodeName, country->NodeId ... }
//   CVODiduvorDataAdmin::tagCityNode* province = admin.FindProvinceNode(country, province);
//   admin.DeleteWeatherofCity(city);                                  // 1 done, 0 failed
//
// The administrator owns its tree alone; node pointers stay valid until the next rebuild or the
// administrator's destruction. Orphaned rows and failed delete statements are told to the user
// with message boxes; every other failure is a return value.

#include <memory>
#include <utility>
#include <vector>

#include "afx/afxstr.h"
#include "records/Export.h"
#include "records/WeatherProvenance.h"
#include "zovo/WeatherColumns.h"

class CQVCountry;
class CQVProvince;
class CQVCity;
class CVODiduvor;
class NodeArena;

class VODIDUVOR_API CVODiduvorDataAdmin {
 public:
  // One location of the tree.
  struct VODIDUVOR_API tagCityNode {
    // With a parent, the node appends itself at the end of the parent's Children. Defined here,
    // so that a tree build of 100,000 nodes makes them without a call each.
    tagCityNode(CString name, long id, tagCityNode* parent, int expanded)
        : NodeName(std::move(name)), Expanded(expanded), NodeId(id), Parent(parent) {
      if (parent) parent->Children.push_back(this);
    }
    // The same with an empty name, for a name read into NodeName afterwards.
    tagCityNode(long id, tagCityNode* parent, int expanded) : Expanded(expanded), NodeId(id), Parent(parent) {
      if (parent) parent->Children.push_back(this);
    }
    // Frees the name and the child array, not the children.
    ~tagCityNode() = default;
    tagCityNode(const tagCityNode&) = delete;
    tagCityNode& operator=(const tagCityNode&) = delete;

    CString NodeName;
    int Expanded;                      // 1: shown expanded, 0: collapsed
    long NodeId;                       // ID of the location's row; -1 for the root
    tagCityNode* Parent;               // none for the root; not owned
    std::vector<tagCityNode*> Children;  // in the order attached; the administrator owns them
  };

  // The root's name.
  static constexpr const char* kRootName = "*全部地区*";

  CVODiduvorDataAdmin();
  virtual ~CVODiduvorDataAdmin();
  CVODiduvorDataAdmin(const CVODiduvorDataAdmin&) = delete;
  CVODiduvorDataAdmin& operator=(const CVODiduvorDataAdmin&) = delete;

  // With rebuild 0 and a tree, that tree's root; otherwise releases the tree and builds a new one.
  // Never null: the root exists after every build, also when a query failed.
  virtual tagCityNode* GetCityNodes(int rebuild);

  // The first node, in child order, whose name equals the record's Name or whose id equals its ID
  // (the name test first for each node); none without a tree or without a match.
  tagCityNode* FindCountryNode(CQVCountry& country);
  tagCityNode* FindProvinceNode(CQVCountry& country, CQVProvince& province);
  tagCityNode* FindCityNode(CQVCountry& country, CQVProvince& province, CQVCity& city);

  // Resets weather and fills it from the city's row of the design-code table (dataSource 0) or
  // of the handbook table (any other value), when there is one. Always 1.
  int GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource);
  // The same, and missing says which columns the row holds no value for (every column when the
  // city has no row there): they read as the record's defaults, which a caller that writes the
  // record back must not store as if they were data.
  int GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource, Quelmor::WeatherColumnSet& missing);
  // The same, and provenance says where the row comes from (records/WeatherProvenance.h), read
  // with it in one query; Known false when the catalogue keeps nothing of it. handbookRows, when
  // given, learns from the same query whether the handbook table holds any row: 1 or 0, or -1
  // when the query told nothing (the city has no row in the table read).
  int GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource, Quelmor::WeatherColumnSet& missing,
                       Quelmor::tagWeatherProvenance& provenance, int* handbookRows = nullptr);

  // Deletes the city row (by city.ID), then its rows in both weather tables. 1 done, 0 failed
  // (with a message naming the table whose statement failed; no further statement runs). The
  // lower-case "of" is the host's spelling of the name and stays.
  int DeleteWeatherofCity(CQVCity& city);
  // Deletes the cities that the last built tree holds under the province with province.ID (each
  // as DeleteWeatherofCity, going on past a failing one), then the province row, unless a city
  // is left in it (one the tree did not hold: another writer added it since; the user is told).
  // 1 when the province row was deleted.
  int DeleteWeatherOfProvince(CQVCountry& country, CQVProvince& province);
  // Deletes the country row alone (by country.ID), unless a province is left in it (the user is
  // told to delete it first). 1 done, 0 failed or left.
  int DeleteCountry(CQVCountry& country);
  // Whether what the last DeleteWeatherOfProvince or DeleteCountry deleted was stored: also when
  // it returned 0 because a row was kept, the cities before it are gone (the tree is out of date).
  bool LastDeletionStored() const { return m_bLastDeletionStored; }
  // Why the last GetCityNodes build or GetWeatherOfCity read could not read all it was to read:
  // the store's failure (its LastErrorText()), which left the tree without the rest or the record
  // at its defaults; empty when every query ran (an empty catalogue, a city without a row, too).
  const CString& LastReadError() const { return m_strLastReadError; }

 protected:
  // Releases the administrator's tree: node is its root (or none), and every node below it is
  // released with it; afterwards the administrator has no tree.
  void ReleaseCityNodes(tagCityNode* node);

 private:
  // Builds the tree; 1 when the three queries ran, 0 when one failed or there is no country.
  int MakeCityNodes();
  // The province node with that id anywhere in the tree; none without one.
  tagCityNode* FindProvinceNodeById(long provinceId) const;

  tagCityNode* m_pRoot = nullptr;      // the tree's root; the nodes live in m_pNodes
  std::unique_ptr<NodeArena> m_pNodes;  // owns every node of the tree
  bool m_bLastDeletionStored = false;
  CString m_strLastReadError;
};
