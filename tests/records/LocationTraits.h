#pragma once
// What differs between the three location records, for tests that run the same steps on each.

#include <string>

#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "support/TempDatabase.h"

template <class Record>
struct Location;

template <>
struct Location<CQVCountry> {
  static constexpr const char* kKind = "country";
  static constexpr bool kHasParent = false;
  static int Parent(const CQVCountry&) { return 0; }
  static void SetParent(CQVCountry&, int) {}
  static std::string Table() { return vdv_test::TempDatabase::CountryTable(); }
  // A row to hang test rows on; countries have none.
  static long long MakeParent(vdv_test::TempDatabase&, const std::string&) { return 0; }
  static long long AddRaw(vdv_test::TempDatabase& db, long long, const std::string& name) {
    return db.AddCountry(name);
  }
  static long long RawParent(vdv_test::TempDatabase&, long long) { return 0; }
};

template <>
struct Location<CQVProvince> {
  static constexpr const char* kKind = "province";
  static constexpr bool kHasParent = true;
  static int Parent(const CQVProvince& r) { return r.CId; }
  static void SetParent(CQVProvince& r, int id) { r.CId = id; }
  static std::string Table() { return vdv_test::TempDatabase::ProvinceTable(); }
  static long long MakeParent(vdv_test::TempDatabase& db, const std::string& tag) { return db.AddCountry(tag); }
  static long long AddRaw(vdv_test::TempDatabase& db, long long parent, const std::string& name) {
    return db.AddProvince(parent, name);
  }
  static long long RawParent(vdv_test::TempDatabase& db, long long id) {
    return db.Integer("select CId from " + Table() + " where Id=" + std::to_string(id));
  }
};

template <>
struct Location<CQVCity> {
  static constexpr const char* kKind = "city";
  static constexpr bool kHasParent = true;
  static int Parent(const CQVCity& r) { return r.PId; }
  static void SetParent(CQVCity& r, int id) { r.PId = id; }
  static std::string Table() { return vdv_test::TempDatabase::CityTable(); }
  static long long MakeParent(vdv_test::TempDatabase& db, const std::string& tag) {
    return db.AddProvince(db.AddCountry(tag), tag);
  }
  static long long AddRaw(vdv_test::TempDatabase& db, long long parent, const std::string& name) {
    return db.AddCity(parent, name);
  }
  static long long RawParent(vdv_test::TempDatabase& db, long long id) {
    return db.Integer("select PId from " + Table() + " where Id=" + std::to_string(id));
  }
};

template <class Record>
Record MakeLocation(const std::string& name, int parent, int id = 0) {
  Record r;
  r.Name = CString(name);
  Location<Record>::SetParent(r, parent);
  r.ID = id;
  return r;
}

template <class Record>
std::string RawName(vdv_test::TempDatabase& db, long long id) {
  return db.Text("select Name from " + Location<Record>::Table() + " where Id=" + std::to_string(id)).value_or("<no row>");
}

// Runs body<CQVCountry>, body<CQVProvince>, body<CQVCity>, each labelled in failures.
#define FOR_EACH_LOCATION(body)                    \
  do {                                             \
    {                                              \
      SCOPED_TRACE("country");                     \
      body<CQVCountry>();                          \
    }                                              \
    {                                              \
      SCOPED_TRACE("province");                    \
      body<CQVProvince>();                         \
    }                                              \
    {                                              \
      SCOPED_TRACE("city");                        \
      body<CQVCity>();                             \
    }                                              \
  } while (0)
