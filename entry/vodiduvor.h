/* vodiduvor.h: the module's C interface, for any host and language. C99; compiles as C and as
   C++; needs nothing but <stdint.h> and <stddef.h>.

   Every text is UTF-8. Every function returns a status (VDV_OK or one of the codes below); after
   any call, vdv_message() gives one line saying what went wrong ("" after VDV_OK).

   Memory: the caller owns the structures it passes in (a vdv_record, a vdv_place: on the stack or
   wherever) and sets their struct_size. The module never hands the caller memory to free. Every
   text pointer the module gives out (names in a record or place, the message) points into storage
   the catalogue handle owns; it stays valid until the next call on the same handle, other than
   vdv_message and vdv_item, or until vdv_close. Copy what you keep.

   Threads: one handle is used by one thread at a time. Look-ups may run on any thread; the
   module's one database connection serialises them (a call made while another call into the
   module is running waits for it up to 5 seconds, then returns VDV_BUSY). Windows open only on
   the program's main thread (see vdv_pick).

   docs/c-api.md shows a host and says how fields are added without breaking built hosts. */
#ifndef VODIDUVOR_H
#define VODIDUVOR_H

#include <stddef.h>
#include <stdint.h>

/* VDV_API marks the exported functions, VDV_CALL their calling convention: __cdecl on Windows
   (the caller cleans the stack; what every C compiler and foreign-function library there uses by
   default), the platform's C convention elsewhere. */
#if defined(_WIN32)
#  if defined(VODIDUVOR_BUILDING_MODULE)
#    define VDV_API __declspec(dllexport)
#  else
#    define VDV_API __declspec(dllimport)
#  endif
#  define VDV_CALL __cdecl
#elif defined(__GNUC__)
#  define VDV_API __attribute__((visibility("default")))
#  define VDV_CALL
#else
#  define VDV_API
#  define VDV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
typedef int32_t vdv_status;
#define VDV_OK 0
#define VDV_NOT_FOUND 1        /* no city (country, province) of that id or those names */
#define VDV_CANCELLED 2        /* the user closed the manager without choosing (Cancel, Escape) */
#define VDV_INVALID_ARGUMENT 3 /* a null pointer, a struct_size too small, a text (not UTF-8, say) or number refused */
#define VDV_DATABASE_ERROR 4   /* the database cannot be opened or read */
#define VDV_NO_WINDOW 5        /* the manager cannot open: no display, no window backend */
#define VDV_WRONG_THREAD 6     /* a window asked for off the program's main thread */
#define VDV_BUSY 7             /* another call into the module is running, or another catalogue is open */
#define VDV_NO_MEMORY 8

/* Data sources: the table a record's values come from. */
#define VDV_SOURCE_DESIGN_CODE 0 /* the national design code's table */
#define VDV_SOURCE_HANDBOOK 1    /* the design handbook's table */

/* An open catalogue: the module's database connection. Opaque. */
typedef struct vdv_catalogue vdv_catalogue;

/* One weather value and whether the stored row holds one. A value the row does not hold (no row,
   or an empty cell) has has_value 0 and value 0 (DistrictCode 1: what the C++ record holds). */
typedef struct vdv_value {
  double value;
  int32_t has_value; /* 1: the stored row holds this value; 0: it holds none */
  int32_t reserved;  /* 0 */
} vdv_value;

/* A city's record: what the C++ entry points hand a host (CVODiduvorData), with a has-value flag
   for every weather value. Set struct_size to sizeof(vdv_record) before the call; the module
   fills only the fields that lie within struct_size. Fields are only ever appended. */
typedef struct vdv_record {
  uint32_t struct_size; /* set by the caller: sizeof(vdv_record) */
  int32_t has_row;      /* 1: its row in the table of DataSource holds a value; 0: no row, every value missing */
  int64_t CId;          /* the city's id */
  const char* CountryName;  /* owned by the handle */
  const char* ProvinceName; /* owned by the handle */
  const char* CityName;     /* owned by the handle */
  int32_t DataSource;   /* VDV_SOURCE_DESIGN_CODE or VDV_SOURCE_HANDBOOK: the table of the values */
  int32_t reserved;     /* 0 */
  /* The weather values, in the record's units. Written from the table of weather columns: a test
     compares this block with it (cmake --build --preset default --target c-interface writes it). */
  /* weather fields begin */
  vdv_value JD; /* longitude, east positive; radians */
  vdv_value WD; /* latitude, north positive; radians */
  vdv_value XjDqy; /* summer atmospheric pressure; Pa */
  vdv_value XjKtSwGqWd; /* summer outdoor dry-bulb temperature for air conditioning; °C */
  vdv_value XjKtSwSqWd; /* summer outdoor wet-bulb temperature for air conditioning; °C */
  vdv_value XjKtRPjWd; /* summer outdoor daily mean temperature for air conditioning; °C */
  vdv_value XjJsRJC; /* summer design daily temperature range; °C */
  vdv_value XjSwPjFs; /* summer mean outdoor wind speed; m/s */
  vdv_value XjKtDqTmDDj; /* atmospheric clearness grade; grade, a whole number */
  vdv_value ZRYPjXdSd; /* mean relative humidity of the hottest month; fraction */
  vdv_value XjTfSwGqWd; /* summer outdoor dry-bulb temperature for ventilation; °C */
  vdv_value XjTfSwXdSd; /* summer outdoor relative humidity for ventilation; fraction */
  vdv_value DjDqy; /* winter atmospheric pressure; Pa */
  vdv_value DjCnSwGqWd; /* winter outdoor design dry-bulb temperature for heating; °C */
  vdv_value DjKtSwGqWd; /* winter outdoor design dry-bulb temperature for air conditioning; °C */
  vdv_value DjSwZdFxPjFs; /* winter mean wind speed of the most frequent wind direction; m/s */
  vdv_value ZlYPjXdSd; /* mean relative humidity of the coldest month (the winter air-conditioning relative humidity); fraction */
  vdv_value DjTfSwGqWd; /* winter outdoor design temperature for ventilation; °C */
  vdv_value DjKtSwXdSd; /* winter outdoor relative humidity for air conditioning; fraction */
  vdv_value DjSwPjFs; /* winter mean outdoor wind speed; m/s */
  vdv_value DjLfStCxXz_N; /* winter cold-air infiltration correction, north; factor */
  vdv_value DjLfStCxXz_NE; /* winter cold-air infiltration correction, north-east; factor */
  vdv_value DjLfStCxXz_E; /* winter cold-air infiltration correction, east; factor */
  vdv_value DjLfStCxXz_SE; /* winter cold-air infiltration correction, south-east; factor */
  vdv_value DjLfStCxXz_S; /* winter cold-air infiltration correction, south; factor */
  vdv_value DjLfStCxXz_SW; /* winter cold-air infiltration correction, south-west; factor */
  vdv_value DjLfStCxXz_W; /* winter cold-air infiltration correction, west; factor */
  vdv_value DjLfStCxXz_NW; /* winter cold-air infiltration correction, north-west; factor */
  vdv_value DistrictCode; /* building climate zone, 1 to 5; code, a whole number */
  vdv_value DBMNPJWD; /* annual mean ground-surface temperature; °C */
  vdv_value DBMZRYPJWD; /* hottest-month mean ground-surface temperature; °C */
  vdv_value DBMZLYPJWD; /* coldest-month mean ground-surface temperature; °C */
  /* weather fields end */
  /* Where the values come from (the catalogue's provenance of the row), and what the national
     design code says of the row's station besides its design values. Texts are NULL, numbers 0
     and has_value 0 where it is not known (a row a user added, a catalogue of an older version). */
  const char* SourceTitle;      /* the source's title, "民用建筑供暖通风与空气调节设计规范"; owned by the handle */
  const char* SourceEdition;    /* "GB 50736-2012"; owned by the handle */
  const char* StatisticsPeriod; /* the years the station's statistics cover, "1971-2000"; owned by the handle */
  const char* StationName;      /* "霸州"; owned by the handle */
  int64_t StationId;            /* the national station number; 0 for none */
  int32_t has_provenance;       /* 1: the catalogue keeps where the row comes from; 0: not known */
  int32_t UserChanged;          /* 1: a user changed the row since it came from its source */
  const char* UserChangedAt;    /* when, UTC, ISO 8601 ("2027-01-03T12:34:56Z"); NULL when not changed */
  vdv_value StationElevationM;        /* the station's elevation above sea level; m */
  vdv_value StationAnnualMeanTempC;   /* its annual mean temperature; °C */
  vdv_value StationExtremeMaxC;       /* its extreme maximum temperature on record; °C */
  vdv_value StationExtremeMinC;       /* its extreme minimum temperature on record; °C */
  vdv_value StationMaxFrostDepthCm;   /* the greatest frost depth; cm (none where the ground does not freeze) */
  vdv_value StationWinterSunshinePct; /* the winter sunshine percentage; percent */
  /* The moist-air values of the design points, derived from the weather values above (no column
     holds them): has_value 0 where an input is missing or the inputs cannot be real air. */
  vdv_value SummerHumidityRatio; /* from XjKtSwGqWd, XjKtSwSqWd, XjDqy; g per kg of dry air */
  vdv_value SummerEnthalpy;      /* specific enthalpy of that air; kJ per kg of dry air */
  vdv_value SummerDewPoint;      /* its dew point; °C */
  vdv_value WinterHumidityRatio; /* from DjKtSwGqWd, ZlYPjXdSd (else DjKtSwXdSd), DjDqy; g per kg of dry air */
  vdv_value WinterEnthalpy;      /* specific enthalpy of that air; kJ per kg of dry air */
  /* New fields are appended here (docs/c-api.md, "Adding a field"). */
} vdv_record;

/* Levels of the catalogue. */
#define VDV_LEVEL_COUNTRY 1
#define VDV_LEVEL_PROVINCE 2
#define VDV_LEVEL_CITY 3

/* One item of a list: a country, a province or a city, with the names above it. Set struct_size
   to sizeof(vdv_place) before vdv_item. */
typedef struct vdv_place {
  uint32_t struct_size;  /* set by the caller: sizeof(vdv_place) */
  int32_t level;         /* VDV_LEVEL_COUNTRY, _PROVINCE or _CITY */
  int64_t CountryId;
  int64_t ProvinceId;    /* 0 for a country */
  int64_t CityId;        /* 0 for a country or a province */
  const char* CountryName;  /* owned by the handle */
  const char* ProvinceName; /* "" for a country; owned by the handle */
  const char* CityName;     /* "" for a country or a province; owned by the handle */
  int32_t match;         /* vdv_find: VDV_MATCH_…, lower is better; else 0 */
  int32_t has_place;     /* vdv_nearest: 1 (the fields below are set); else 0 */
  double latitude_deg;   /* degrees, north positive: the city's place in the table searched */
  double longitude_deg;  /* degrees, east positive */
  double distance_km;    /* great-circle distance from the point asked about, km */
} vdv_place;

/* How a city matched the text of vdv_find, best first. */
#define VDV_MATCH_CITY_NAME 0         /* the city's name is the text */
#define VDV_MATCH_CITY_NAME_START 1   /* the city's name starts with it */
#define VDV_MATCH_CITY_NAME_PART 2    /* the city's name contains it */
#define VDV_MATCH_PROVINCE_NAME 3     /* the same for the province's name */
#define VDV_MATCH_PROVINCE_NAME_START 4
#define VDV_MATCH_PROVINCE_NAME_PART 5
#define VDV_MATCH_COUNTRY_NAME 6      /* the same for the country's name */
#define VDV_MATCH_COUNTRY_NAME_START 7
#define VDV_MATCH_COUNTRY_NAME_PART 8

/* The module's version, "0.2.0"; static storage. */
VDV_API const char* VDV_CALL vdv_version(void);

/* Opens the catalogue at uri ("sqlite:PATH", "sqlite:PATH?mode=ro", "sqlite::memory:",
   "postgresql://…"), or with uri NULL (not "") the default: $VODIDUVOR_DB, else the user's default file
   (created with the national catalogue on first use); a path without a scheme, given or in
   $VODIDUVOR_DB, is refused (VDV_INVALID_ARGUMENT: write "sqlite:weather.db"). *catalogue receives a handle whatever the
   status (NULL only for VDV_NO_MEMORY or a null catalogue): on failure vdv_message(*catalogue)
   says why; close it either way. The module has one connection: handles open at the same time
   share it and must name the same uri (else VDV_BUSY). */
VDV_API vdv_status VDV_CALL vdv_open(const char* uri, vdv_catalogue** catalogue);

/* Closes the handle (NULL does nothing); the last one closes the connection. */
VDV_API void VDV_CALL vdv_close(vdv_catalogue* catalogue);

/* What the last call on the handle said: "" after VDV_OK, else one line. Never NULL; for a NULL
   handle a text saying so. */
VDV_API const char* VDV_CALL vdv_message(const vdv_catalogue* catalogue);

/* A constant name for a status: "VDV_NOT_FOUND"; "VDV_UNKNOWN" for other numbers. */
VDV_API const char* VDV_CALL vdv_status_name(vdv_status status);

/* The record of the city with that id, its values from the table of source: what a host
   receives when the user confirms that city at once in the manager. VDV_NOT_FOUND when no city
   has the id; a city without a row in that table is VDV_OK with has_row 0. */
VDV_API vdv_status VDV_CALL vdv_city_by_id(vdv_catalogue* catalogue, int64_t city_id, int32_t source,
                                           vdv_record* record);

/* The same for the city of these names (compared byte for byte). */
VDV_API vdv_status VDV_CALL vdv_city_by_names(vdv_catalogue* catalogue, const char* country, const char* province,
                                              const char* city, int32_t source, vdv_record* record);

/* Lists. Each makes the handle's list, whose items vdv_item reads (index 0 to *count - 1); the
   list stays until the next call on the handle other than vdv_item and vdv_message. */

/* Cities whose own, province's or country's name contains text, best match first, then in the
   catalogue's order; letters compared without regard to case or accents, a Chinese name also by its
   pinyin ("beijing") or its syllables' initials ("bj"). source -1: every city; 0 or 1: only
   the cities with a row in that table. */
VDV_API vdv_status VDV_CALL vdv_find(vdv_catalogue* catalogue, const char* text, int32_t source, int32_t* count);

/* The at most max_count cities nearest to a point (degrees, north and east positive), nearest
   first, placed by their rows in the table of source. */
VDV_API vdv_status VDV_CALL vdv_nearest(vdv_catalogue* catalogue, double latitude_deg, double longitude_deg,
                                        int32_t max_count, int32_t source, int32_t* count);

/* The countries; the provinces of a country; the cities of a province; by name. VDV_NOT_FOUND
   when no country (province) has that id. */
VDV_API vdv_status VDV_CALL vdv_countries(vdv_catalogue* catalogue, int32_t* count);
VDV_API vdv_status VDV_CALL vdv_provinces(vdv_catalogue* catalogue, int64_t country_id, int32_t* count);
VDV_API vdv_status VDV_CALL vdv_cities(vdv_catalogue* catalogue, int64_t province_id, int32_t* count);

/* Item index of the handle's list. VDV_INVALID_ARGUMENT for an index outside it. */
VDV_API vdv_status VDV_CALL vdv_item(vdv_catalogue* catalogue, int32_t index, vdv_place* place);

/* The picker: opens the weather manager on the city with that id (below 1, or an id no city has:
   at the top of the tree) or of those names (NULL for a level not given), showing the table of
   source first, and returns when the user closes it. parent_window is a window of the host that
   the manager is modal to (the X11 window id on Linux, an HWND on Windows), 0 for none.
   VDV_OK: *record holds the city the user chose with its values from the table shown last
   (DataSource says which) and the flags of that row; OK on a city whose row lacks a value a load
   calculation starts from asked the user first. VDV_CANCELLED: the user closed it without a
   city; *record is untouched. VDV_NO_WINDOW: no display or window backend (nothing opened);
   VDV_WRONG_THREAD: called off the program's main thread, the window thread (nothing opened).
   Which backend shows it: docs/embedding.md ("Which window the manager opens in"). The module
   runs no other call while the manager is open. */
VDV_API vdv_status VDV_CALL vdv_pick(vdv_catalogue* catalogue, int64_t city_id, int32_t source,
                                     uintptr_t parent_window, vdv_record* record);
VDV_API vdv_status VDV_CALL vdv_pick_by_names(vdv_catalogue* catalogue, const char* country, const char* province,
                                              const char* city, int32_t source, uintptr_t parent_window,
                                              vdv_record* record);

#ifdef __cplusplus
}
#endif

#endif /* VODIDUVOR_H */
