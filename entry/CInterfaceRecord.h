#pragma once
// The C interface's structures filled from the module's records: a vdv_record from a host's
// record and the columns its stored row held no value for, and the rule for a caller's
// struct_size (fill what it holds, zero what the module does not know).

#include <cstddef>
#include <string>

#include "entry/vodiduvor.h"
#include "records/WeatherProvenance.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// The smallest record a caller may pass: the first published vdv_record, which ends with the
// weather fields. A struct_size at least this large and smaller than sizeof(vdv_record) is a
// host built against an older header.
inline constexpr std::size_t kFirstCRecordSize = offsetof(vdv_record, DBMZLYPJWD) + sizeof(vdv_value);
// The same for vdv_place.
inline constexpr std::size_t kFirstCPlaceSize = offsetof(vdv_place, distance_km) + sizeof(double);

// The record's block of weather fields holds the columns of the first published record, those
// at positions below this in WeatherColumns(), one after another in the order of
// CVODiduvorData's members (WeatherColumnsInFieldOrder()). A column added later is a field
// appended at the end of the record (docs/c-api.md).
inline constexpr std::size_t kCRecordBlockColumns = 32;
static_assert(offsetof(vdv_record, DBMZLYPJWD) - offsetof(vdv_record, JD) ==
                  (kCRecordBlockColumns - 1) * sizeof(vdv_value),
              "vdv_record's block holds one vdv_value per column, without gaps");
static_assert(kWeatherColumnCount == kCRecordBlockColumns,
              "a new weather column is a field appended to vdv_record, filled by FillCRecord");

// The texts a filled record points at; the handle keeps them until its next call.
struct CRecordTexts {
  std::string countryName;
  std::string provinceName;
  std::string cityName;
  std::string sourceTitle, sourceEdition, statisticsPeriod, stationName, userChangedAt;
};

// Why a record (or place) of that struct_size cannot be filled; empty when it can.
std::string CStructRefusal(const char* what, const void* structure, std::size_t firstSize, std::size_t currentSize);

// The record of data (JD and WD in radians, as the manager hands them out). missing: the columns
// the stored row holds no value for; hasRow: whether there is a row at all; provenance: where the
// row comes from (Known false: not known), station: its station's details (null: none). Fills
// *target within its struct_size.
void FillCRecord(const CVODiduvorData& data, const WeatherColumnSet& missing, bool hasRow,
                 const tagWeatherProvenance& provenance, const tagStationDetails* station, CRecordTexts& texts,
                 vdv_record& target);

// Copies filled (a whole structure of this module's header) into target, whose first field is its
// struct_size: the bytes within targetSize, zeros beyond filledSize (fields of a newer header this
// module does not know); target's struct_size is kept.
void CopyWithin(const void* filled, std::size_t filledSize, void* target, std::size_t targetSize);

}  // namespace Quelmor
