// The C interface (vodiduvor.h) over the module's records: a handle on the shared connection,
// records with has-value flags, lists read item by item.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "entry/CatalogueConnection.h"
#include "entry/CInterfaceRecord.h"
#include "entry/WeatherManagerRun.h"
#include "entry/vodiduvor.h"
#include "admin/CitySearch.h"
#include "records/CatalogueLevels.h"
#include "records/CityRecord.h"
#include "records/NameText.h"
#include "records/TextEncoding.h"
#include "afx/afxdlg.h"
#include "os/Environment.h"
#include "ostrel/ConnectionUri.h"
#include "vurorozod/QVDBGlobalSetting.h"

// What a place of a list keeps; its texts are the ones vdv_item hands out.
struct ListedPlace {
  int32_t level = VDV_LEVEL_CITY;
  int64_t countryId = 0;
  int64_t provinceId = 0;
  int64_t cityId = 0;
  std::string countryName;
  std::string provinceName;
  std::string cityName;
  int32_t match = 0;
  bool hasPlace = false;
  double latitudeDeg = 0.0;   // degrees
  double longitudeDeg = 0.0;  // degrees
  double distanceKm = 0.0;
};

struct vdv_catalogue {
  std::string uri;  // "" for the default
  bool open = false;
  std::string message;
  Quelmor::CRecordTexts recordTexts;  // the texts of the last record handed out
  std::vector<ListedPlace> list;
};

namespace {

// Why a text the caller hands in is not UTF-8, or "": text in another code page (a host's GBK
// "广州") would be searched as other characters, and echoed into a message that is no UTF-8 either.
std::string Utf8FaultText(const std::string& what, const char* text) {
  const std::string_view bytes(text);
  const std::size_t at = Quelmor::FirstInvalidUtf8(bytes);
  if (at == std::string_view::npos) return "";
  char place[64];
  std::snprintf(place, sizeof place, "the byte 0x%02X at byte %zu", static_cast<unsigned>(static_cast<unsigned char>(bytes[at])),
                at + 1);
  return what + " is not UTF-8 text: " + place + " is not part of a UTF-8 character (every text of the C interface is UTF-8)";
}

// Why one of the names is no name (not UTF-8, or a control character in it, which no stored name
// holds), or "".
std::string NameFaultText(const char* country, const char* province, const char* city) {
  const char* const names[] = {country, province, city};
  const char* const levels[] = {"country", "province", "city"};
  for (int k = 0; k < 3; ++k) {
    if (std::string fault = Utf8FaultText(std::string("the ") + levels[k] + "'s name", names[k]); !fault.empty())
      return fault;
    if (const std::optional<Quelmor::NameFault> fault = Quelmor::FindNameFault(names[k])) {
      return std::string("the ") + levels[k] + "'s name holds " + Quelmor::NameFaultCharacter(*fault) + " at character " +
             std::to_string(fault->character) + "; a name is one line of text without control characters";
    }
  }
  return "";
}

// Every call into the module goes through one connection and the module's process-wide
// settings: one call at a time. A call waits this long for another to end (a look-up takes
// milliseconds; an open manager holds it until it closes), then returns VDV_BUSY.
constexpr std::chrono::seconds kBusyWait{5};
std::recursive_timed_mutex g_module;

// The handles open now and the URI they share.
int g_openHandles = 0;
std::string g_openUri;

// A number in a message. (std::to_string would leave an instance of the standard library's
// formatter among the module's exported symbols.)
std::string Decimal(long long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", number);
  return text;
}

vdv_status Fail(vdv_catalogue* catalogue, vdv_status status, std::string message) {
  catalogue->message = std::move(message);
  return status;
}

// Why the database a handle names is refused before the settings see it, or "". The settings take
// a text without a scheme as the name of a SQLite file, so that a slip such as "weather.db" would
// make a new, empty catalogue of that name wherever the host runs and every look-up would then
// find nothing; a host of the C interface names its database by a URI, as the command's --db and
// $VODIDUVOR_DB do. A handle without a URI takes $VODIDUVOR_DB, which is held to the same rule.
std::string BarePathRefusal(const std::string& handleUri) {
  std::string uri = handleUri;
  std::string origin;
  if (uri.empty()) {
    uri = VdvOs::GetNonEmptyEnvironment("VODIDUVOR_DB").value_or("");
    origin = "$VODIDUVOR_DB: ";
  }
  if (uri.empty() || Ostrel::ParseConnectionUri(uri).scheme != Ostrel::ConnectionUri::Scheme::SQLiteFile) return "";
  if (uri.size() >= 7 && AfxEqualNoCase(std::string_view(uri).substr(0, 7), "sqlite:")) return "";
  return origin + "\"" + uri + "\" is not a database URI; use sqlite:PATH, sqlite:PATH?mode=ro, sqlite::memory: or " +
         "postgresql://… (for a file: sqlite:" + uri + ")";
}

// One call: the module is held for it and the handle's message cleared.
class Call {
 public:
  explicit Call(vdv_catalogue* catalogue) : m_catalogue(catalogue) {
    if (catalogue == nullptr) return;
    catalogue->message.clear();
    m_held = g_module.try_lock_for(kBusyWait);
  }
  ~Call() {
    if (m_held) g_module.unlock();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool Held() const { return m_held; }

  // VDV_OK when the call may go on, else why not (in the handle's message where there is one).
  vdv_status Check() const {
    if (m_catalogue == nullptr) return VDV_INVALID_ARGUMENT;
    if (!m_held) return Fail(m_catalogue, VDV_BUSY, "another call into the module is still running");
    if (!m_catalogue->open) return Fail(m_catalogue, VDV_INVALID_ARGUMENT, "the catalogue is not open");
    return VDV_OK;
  }

 private:
  vdv_catalogue* m_catalogue;
  bool m_held = false;
};

bool ValidSource(int32_t source) { return source == VDV_SOURCE_DESIGN_CODE || source == VDV_SOURCE_HANDBOOK; }

vdv_status SourceRefused(vdv_catalogue* catalogue, int32_t source) {
  return Fail(catalogue, VDV_INVALID_ARGUMENT,
              "the data source " + Decimal(source) + " is neither 0 (design code) nor 1 (handbook)");
}

vdv_status RecordRefused(vdv_catalogue* catalogue, const vdv_record* record) {
  std::string refusal = Quelmor::CStructRefusal("record", record, Quelmor::kFirstCRecordSize, sizeof(vdv_record));
  return refusal.empty() ? VDV_OK : Fail(catalogue, VDV_INVALID_ARGUMENT, std::move(refusal));
}

// Fills the record of data, with where its row comes from: a read of that which fails leaves it
// not known, and the values are handed on all the same.
void FillRecord(vdv_catalogue* catalogue, const CVODiduvorData& data, const Quelmor::WeatherColumnSet& missing,
                bool hasRow, vdv_record& record) {
  Quelmor::tagWeatherProvenance provenance;
  if (!Quelmor::ReadWeatherProvenance(data.CId, data.DataSource, provenance)) provenance = {};
  const Quelmor::tagStationDetails* station =
      provenance.Known && provenance.StationId > 0 ? Quelmor::FindShippedStation(provenance.StationId) : nullptr;
  Quelmor::FillCRecord(data, missing, hasRow, provenance, station, catalogue->recordTexts, record);
}

vdv_status RecordRead(vdv_catalogue* catalogue, long cityId, int32_t source, vdv_record* record) {
  CVODiduvorData data;
  Quelmor::StoredValues stored;
  std::string error;
  switch (Quelmor::ReadConfirmedRecord(cityId, source, data, error, &stored)) {
    case Quelmor::CityRecordRead::Read: break;
    case Quelmor::CityRecordRead::NoSuchCity: return Fail(catalogue, VDV_NOT_FOUND, error);
    case Quelmor::CityRecordRead::Failed: return Fail(catalogue, VDV_DATABASE_ERROR, error);
  }
  // A row of empty cells holds no value, as no row does (the picker cannot tell them apart).
  FillRecord(catalogue, data, stored.missing, stored.hasRow && !stored.missing.all(), *record);
  return VDV_OK;
}

void TakeFound(vdv_catalogue* catalogue, const std::vector<Quelmor::tagFoundCity>& found, bool nearest) {
  catalogue->list.clear();
  catalogue->list.reserve(found.size());
  for (const Quelmor::tagFoundCity& city : found) {
    ListedPlace place;
    place.countryId = city.CountryId;
    place.provinceId = city.ProvinceId;
    place.cityId = city.CityId;
    place.countryName = city.CountryName.str();
    place.provinceName = city.ProvinceName.str();
    place.cityName = city.CityName.str();
    if (nearest) {
      place.hasPlace = true;
      place.latitudeDeg = city.LatitudeDeg;
      place.longitudeDeg = city.LongitudeDeg;
      place.distanceKm = city.DistanceKm;
    } else {
      place.match = static_cast<int32_t>(city.Match);
    }
    catalogue->list.push_back(std::move(place));
  }
}


// A call that fills a record of the table of source: the handle, the record and the source are
// checked first, then fill runs.
template <class Fill>
vdv_status RecordCall(vdv_catalogue* catalogue, vdv_record* record, int32_t source, Fill fill) {
  Call call(catalogue);
  if (const vdv_status refused = call.Check()) return refused;
  if (const vdv_status refused = RecordRefused(catalogue, record)) return refused;
  if (!ValidSource(source)) return SourceRefused(catalogue, source);
  try {
    return fill();
  } catch (const std::bad_alloc&) {
    return Fail(catalogue, VDV_NO_MEMORY, "out of memory");
  }
}

// A country, a province of it or a city of that province, as a list's item.
ListedPlace Listed(const Quelmor::Place& country, const Quelmor::Place* province = nullptr,
                   const Quelmor::Place* city = nullptr) {
  ListedPlace place;
  place.level = city != nullptr ? VDV_LEVEL_CITY : province != nullptr ? VDV_LEVEL_PROVINCE : VDV_LEVEL_COUNTRY;
  place.countryId = country.id;
  place.countryName = country.name;
  if (province != nullptr) {
    place.provinceId = province->id;
    place.provinceName = province->name;
  }
  if (city != nullptr) {
    place.cityId = city->id;
    place.cityName = city->name;
  }
  return place;
}

// A call that makes the handle's list: the list and *count start empty, fill adds the places or
// returns why it could not (a failure leaves the list empty).
template <class Fill>
vdv_status MakeList(vdv_catalogue* catalogue, int32_t* count, Fill fill) {
  Call call(catalogue);
  if (const vdv_status refused = call.Check()) return refused;
  catalogue->list.clear();
  if (count != nullptr) *count = 0;
  vdv_status status = VDV_OK;
  try {
    status = fill();
  } catch (const std::bad_alloc&) {
    status = Fail(catalogue, VDV_NO_MEMORY, "out of memory");
  }
  if (status != VDV_OK) {
    catalogue->list.clear();
    return status;
  }
  if (count != nullptr) *count = static_cast<int32_t>(catalogue->list.size());
  return VDV_OK;
}

// Opens the manager at start and hands back the chosen city as the C record.
vdv_status Pick(vdv_catalogue* catalogue, WeatherManagerStart start, int32_t source, vdv_record* record) {
  CVODiduvorData data;
  data.DataSource = source;
  const WeatherManagerRun run = RunWeatherManager(std::move(start), data);
  switch (run.refusal) {
    case WeatherManagerRefusal::None: break;
    case WeatherManagerRefusal::WrongThread: return Fail(catalogue, VDV_WRONG_THREAD, run.reason.str());
    case WeatherManagerRefusal::Database: return Fail(catalogue, VDV_DATABASE_ERROR, run.reason.str());
    case WeatherManagerRefusal::ModuleNotReady:
    case WeatherManagerRefusal::NoWindow:
      return Fail(catalogue, VDV_NO_WINDOW, "the weather manager cannot open: " + run.reason.str());
  }
  if (run.result == -1)
    return Fail(catalogue, VDV_NO_WINDOW, "the weather manager cannot open: " + AfxGetLastDialogError().str());
  if (run.result != IDOK) return Fail(catalogue, VDV_CANCELLED, "the user closed the weather manager without a city");
  FillRecord(catalogue, data, run.missing, !run.missing.all(), *record);
  return VDV_OK;
}

}  // namespace

extern "C" {

const char* vdv_version(void) { return VDV_VERSION; }

const char* vdv_status_name(vdv_status status) {
  switch (status) {
    case VDV_OK: return "VDV_OK";
    case VDV_NOT_FOUND: return "VDV_NOT_FOUND";
    case VDV_CANCELLED: return "VDV_CANCELLED";
    case VDV_INVALID_ARGUMENT: return "VDV_INVALID_ARGUMENT";
    case VDV_DATABASE_ERROR: return "VDV_DATABASE_ERROR";
    case VDV_NO_WINDOW: return "VDV_NO_WINDOW";
    case VDV_WRONG_THREAD: return "VDV_WRONG_THREAD";
    case VDV_BUSY: return "VDV_BUSY";
    case VDV_NO_MEMORY: return "VDV_NO_MEMORY";
    default: return "VDV_UNKNOWN";
  }
}

const char* vdv_message(const vdv_catalogue* catalogue) {
  return catalogue != nullptr ? catalogue->message.c_str() : "no catalogue handle (NULL)";
}

vdv_status vdv_open(const char* uri, vdv_catalogue** catalogue) {
  if (catalogue == nullptr) return VDV_INVALID_ARGUMENT;
  *catalogue = new (std::nothrow) vdv_catalogue;
  if (*catalogue == nullptr) return VDV_NO_MEMORY;
  vdv_catalogue* handle = *catalogue;
  try {
    handle->uri = uri != nullptr ? uri : "";
    Call call(handle);
    if (!call.Held()) return Fail(handle, VDV_BUSY, "another call into the module is still running");
    // NULL names the default database; an empty text is a URI that was lost on its way (an unset
    // setting), which must not open the user's default catalogue in its place.
    if (uri != nullptr && *uri == '\0')
      return Fail(handle, VDV_INVALID_ARGUMENT, "the database URI is empty; pass NULL for the default database");
    // A path in another code page would name another file, and its message would be no UTF-8.
    if (uri != nullptr)
      if (std::string fault = Utf8FaultText("the database URI", uri); !fault.empty())
        return Fail(handle, VDV_INVALID_ARGUMENT, fault);
    if (const std::string refusal = BarePathRefusal(handle->uri); !refusal.empty())
      return Fail(handle, VDV_INVALID_ARGUMENT, refusal);
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    if (g_openHandles > 0 && handle->uri != g_openUri)
      return Fail(handle, VDV_BUSY,
                  "another catalogue is open (" +
                      (g_openUri.empty() ? std::string("the default") : settings->GetConnectionDisplayText().str()) +
                      "): the module has one connection; close its handles first");
    if (g_openHandles == 0 && !settings->SetConnectionUri(handle->uri.c_str()))
      return Fail(handle, VDV_INVALID_ARGUMENT, settings->GetLastErrorText().str());
    CString reason;
    if (!OpenSharedCatalogue(reason)) return Fail(handle, VDV_DATABASE_ERROR, reason.str());
    handle->open = true;
    if (g_openHandles++ == 0) g_openUri = handle->uri;
    return VDV_OK;
  } catch (const std::bad_alloc&) {
    return Fail(handle, VDV_NO_MEMORY, "out of memory");
  }
}

void vdv_close(vdv_catalogue* catalogue) {
  if (catalogue == nullptr) return;
  if (catalogue->open) {
    std::lock_guard<std::recursive_timed_mutex> hold(g_module);
    if (--g_openHandles == 0) CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  }
  delete catalogue;
}

vdv_status vdv_city_by_id(vdv_catalogue* catalogue, int64_t city_id, int32_t source, vdv_record* record) {
  return RecordCall(catalogue, record, source, [&] {
    if (city_id < 1) return Fail(catalogue, VDV_NOT_FOUND, "no city has the id " + Decimal(city_id));
    return RecordRead(catalogue, static_cast<long>(city_id), source, record);
  });
}

vdv_status vdv_city_by_names(vdv_catalogue* catalogue, const char* country, const char* province, const char* city,
                             int32_t source, vdv_record* record) {
  return RecordCall(catalogue, record, source, [&] {
    if (country == nullptr || province == nullptr || city == nullptr)
      return Fail(catalogue, VDV_INVALID_ARGUMENT, "a name is NULL: give the country, the province and the city");
    if (const std::string fault = NameFaultText(country, province, city); !fault.empty())
      return Fail(catalogue, VDV_INVALID_ARGUMENT, fault);
    std::string error;
    const long cityId = Quelmor::FindCityIdByNames({country, province, city}, error);
    if (cityId < 0) return Fail(catalogue, VDV_DATABASE_ERROR, error);
    if (cityId == 0) return Fail(catalogue, VDV_NOT_FOUND, error);
    return RecordRead(catalogue, cityId, source, record);
  });
}

vdv_status vdv_find(vdv_catalogue* catalogue, const char* text, int32_t source, int32_t* count) {
  return MakeList(catalogue, count, [&]() -> vdv_status {
    if (text == nullptr || *text == '\0') return Fail(catalogue, VDV_INVALID_ARGUMENT, "the text to find is empty");
    if (std::string fault = Utf8FaultText("the text to find", text); !fault.empty())
      return Fail(catalogue, VDV_INVALID_ARGUMENT, std::move(fault));
    if (source != -1 && !ValidSource(source)) return SourceRefused(catalogue, source);
    std::vector<Quelmor::tagFoundCity> found;
    CString error;
    const int done = source == -1 ? Quelmor::FindCities(text, found, error)
                                  : Quelmor::FindCitiesWithRow(text, source, found, error);
    if (!done) return Fail(catalogue, VDV_DATABASE_ERROR, error.str());
    TakeFound(catalogue, found, false);
    return VDV_OK;
  });
}

vdv_status vdv_nearest(vdv_catalogue* catalogue, double latitude_deg, double longitude_deg, int32_t max_count,
                       int32_t source, int32_t* count) {
  return MakeList(catalogue, count, [&]() -> vdv_status {
    if (!ValidSource(source)) return SourceRefused(catalogue, source);
    if (max_count < 1)
      return Fail(catalogue, VDV_INVALID_ARGUMENT, "the number of cities is " + Decimal(max_count) + ", below 1");
    if (!std::isfinite(latitude_deg) || !std::isfinite(longitude_deg) || std::fabs(latitude_deg) > 90.0 ||
        std::fabs(longitude_deg) > 180.0)
      return Fail(catalogue, VDV_INVALID_ARGUMENT,
                  "the point is not on the globe: a latitude lies within ±90 and a longitude within ±180 degrees");
    std::vector<Quelmor::tagFoundCity> found;
    CString error;
    if (!Quelmor::FindNearestCities(latitude_deg, longitude_deg, max_count, source, found, error))
      return Fail(catalogue, VDV_DATABASE_ERROR, error.str());
    TakeFound(catalogue, found, true);
    return VDV_OK;
  });
}

vdv_status vdv_countries(vdv_catalogue* catalogue, int32_t* count) {
  return MakeList(catalogue, count, [&]() -> vdv_status {
    std::vector<Quelmor::Place> countries;
    std::string error;
    if (!Quelmor::ListCountries(countries, error)) return Fail(catalogue, VDV_DATABASE_ERROR, error);
    for (const Quelmor::Place& country : countries) catalogue->list.push_back(Listed(country));
    return VDV_OK;
  });
}

vdv_status vdv_provinces(vdv_catalogue* catalogue, int64_t country_id, int32_t* count) {
  return MakeList(catalogue, count, [&]() -> vdv_status {
    Quelmor::Place country;
    std::string error;
    const int known = Quelmor::CountryById(static_cast<long>(country_id), country, error);
    if (known < 0) return Fail(catalogue, VDV_DATABASE_ERROR, error);
    if (known == 0) return Fail(catalogue, VDV_NOT_FOUND, "no country has the id " + Decimal(country_id));
    std::vector<Quelmor::Place> provinces;
    if (!Quelmor::ListProvinces(static_cast<long>(country_id), provinces, error))
      return Fail(catalogue, VDV_DATABASE_ERROR, error);
    for (const Quelmor::Place& province : provinces) catalogue->list.push_back(Listed(country, &province));
    return VDV_OK;
  });
}

vdv_status vdv_cities(vdv_catalogue* catalogue, int64_t province_id, int32_t* count) {
  return MakeList(catalogue, count, [&]() -> vdv_status {
    Quelmor::Place country, province;
    std::string error;
    const int known = Quelmor::ProvinceById(static_cast<long>(province_id), country, province, error);
    if (known < 0) return Fail(catalogue, VDV_DATABASE_ERROR, error);
    if (known == 0)
      return Fail(catalogue, VDV_NOT_FOUND, "no province of a country has the id " + Decimal(province_id));
    std::vector<Quelmor::ListedCity> cities;
    if (!Quelmor::ListCities(static_cast<long>(province_id), cities, error))
      return Fail(catalogue, VDV_DATABASE_ERROR, error);
    for (const Quelmor::ListedCity& city : cities) {
      const Quelmor::Place place{city.id, city.name};
      catalogue->list.push_back(Listed(country, &province, &place));
    }
    return VDV_OK;
  });
}

vdv_status vdv_item(vdv_catalogue* catalogue, int32_t index, vdv_place* place) {
  if (catalogue == nullptr) return VDV_INVALID_ARGUMENT;
  // Reads only what the last list call left in the handle: no database, no wait.
  catalogue->message.clear();
  if (std::string refusal = Quelmor::CStructRefusal("place", place, Quelmor::kFirstCPlaceSize, sizeof(vdv_place));
      !refusal.empty())
    return Fail(catalogue, VDV_INVALID_ARGUMENT, std::move(refusal));
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue->list.size())
    return Fail(catalogue, VDV_INVALID_ARGUMENT,
                "the item " + Decimal(index) + " is not in the list of " +
                    Decimal(catalogue->list.size()));
  const ListedPlace& listed = catalogue->list[static_cast<std::size_t>(index)];
  vdv_place filled{};
  filled.level = listed.level;
  filled.CountryId = listed.countryId;
  filled.ProvinceId = listed.provinceId;
  filled.CityId = listed.cityId;
  filled.CountryName = listed.countryName.c_str();
  filled.ProvinceName = listed.provinceName.c_str();
  filled.CityName = listed.cityName.c_str();
  filled.match = listed.match;
  filled.has_place = listed.hasPlace ? 1 : 0;
  filled.latitude_deg = listed.latitudeDeg;
  filled.longitude_deg = listed.longitudeDeg;
  filled.distance_km = listed.distanceKm;
  Quelmor::CopyWithin(&filled, sizeof filled, place, place->struct_size);
  return VDV_OK;
}

vdv_status vdv_pick(vdv_catalogue* catalogue, int64_t city_id, int32_t source, uintptr_t parent_window,
                    vdv_record* record) {
  return RecordCall(catalogue, record, source, [&] {
    WeatherManagerStart start;
    // No city has an id below 1: the manager opens at the top of the tree.
    start.cityId = city_id > 0 ? static_cast<long>(city_id) : 0L;
    start.nativeOwner = static_cast<UINT_PTR>(parent_window);
    return Pick(catalogue, std::move(start), source, record);
  });
}

vdv_status vdv_pick_by_names(vdv_catalogue* catalogue, const char* country, const char* province, const char* city,
                             int32_t source, uintptr_t parent_window, vdv_record* record) {
  return RecordCall(catalogue, record, source, [&] {
    if (const std::string fault = NameFaultText(country ? country : "", province ? province : "", city ? city : "");
        !fault.empty())
      return Fail(catalogue, VDV_INVALID_ARGUMENT, fault);
    WeatherManagerStart start;
    start.country.Name = country != nullptr ? country : "";
    start.province.Name = province != nullptr ? province : "";
    start.city.Name = city != nullptr ? city : "";
    start.nativeOwner = static_cast<UINT_PTR>(parent_window);
    return Pick(catalogue, std::move(start), source, record);
  });
}

}  // extern "C"
