#include "entry/CInterfaceRecord.h"

#include <cstdint>
#include <cstring>

#include "records/MoistAir.h"

namespace Quelmor {

std::string CStructRefusal(const char* what, const void* structure, std::size_t firstSize, std::size_t currentSize) {
  if (structure == nullptr) return std::string("the ") + what + " to fill is NULL";
  std::uint32_t size = 0;
  std::memcpy(&size, structure, sizeof size);
  if (size >= firstSize) return {};
  return std::string("the ") + what + "'s struct_size is " + std::to_string(size) + ", below the " +
         std::to_string(firstSize) + " bytes of the smallest one (sizeof gives " + std::to_string(currentSize) +
         " here): set it before the call";
}

void FillCRecord(const CVODiduvorData& data, const WeatherColumnSet& missing, bool hasRow,
                 const tagWeatherProvenance& provenance, const tagStationDetails* station, CRecordTexts& texts,
                 vdv_record& target) {
  vdv_record filled{};
  filled.has_row = hasRow ? 1 : 0;
  filled.CId = data.CId;
  texts.countryName = data.CountryName.str();
  texts.provinceName = data.ProvinceName.str();
  texts.cityName = data.CityName.str();
  filled.CountryName = texts.countryName.c_str();
  filled.ProvinceName = texts.provinceName.c_str();
  filled.CityName = texts.cityName.c_str();
  filled.DataSource = data.DataSource;
  vdv_value* value = &filled.JD;
  for (const WeatherColumn* column : WeatherColumnsInFieldOrder()) {
    const std::size_t index = WeatherColumnIndex(*column);
    if (index >= kCRecordBlockColumns) continue;
    value->value = RecordValue(data, *column);
    value->has_value = hasRow && !missing.test(index) ? 1 : 0;
    ++value;
  }
  // A text that is not known is NULL, as a field the module does not fill reads.
  auto text = [&](const CString& from, std::string& kept) -> const char* {
    if (!provenance.Known || from.IsEmpty()) return nullptr;
    kept = from.str();
    return kept.c_str();
  };
  filled.SourceTitle = text(provenance.Title, texts.sourceTitle);
  filled.SourceEdition = text(provenance.Edition, texts.sourceEdition);
  filled.StatisticsPeriod = text(provenance.Period, texts.statisticsPeriod);
  filled.StationName = text(provenance.StationName, texts.stationName);
  filled.StationId = provenance.Known ? provenance.StationId : 0;
  filled.has_provenance = provenance.Known ? 1 : 0;
  filled.UserChanged = provenance.Known && provenance.Changed ? 1 : 0;
  filled.UserChangedAt = text(provenance.ChangedAt, texts.userChangedAt);
  auto detail = [&](const std::optional<double>& from, vdv_value& to) {
    to.has_value = station && from ? 1 : 0;
    to.value = station && from ? *from : 0.0;
  };
  if (station) {
    detail(station->ElevationM, filled.StationElevationM);
    detail(station->AnnualMeanTempC, filled.StationAnnualMeanTempC);
    detail(station->ExtremeMaxC, filled.StationExtremeMaxC);
    detail(station->ExtremeMinC, filled.StationExtremeMinC);
    detail(station->MaxFrostDepthCm, filled.StationMaxFrostDepthCm);
    detail(station->WinterSunshinePct, filled.StationWinterSunshinePct);
  }
  // The design points' moist air, from the values the row holds.
  if (hasRow) {
    const DesignMoistAir moistAir = DesignMoistAirOf(data, missing);
    auto point = [](const auto& from, auto member, vdv_value& to) {
      to.has_value = from ? 1 : 0;
      to.value = from ? (*from).*member : 0.0;
    };
    point(moistAir.summer, &SummerMoistAir::humidityRatioGPerKg, filled.SummerHumidityRatio);
    point(moistAir.summer, &SummerMoistAir::enthalpyKJPerKg, filled.SummerEnthalpy);
    point(moistAir.summer, &SummerMoistAir::dewPointC, filled.SummerDewPoint);
    point(moistAir.winter, &WinterMoistAir::humidityRatioGPerKg, filled.WinterHumidityRatio);
    point(moistAir.winter, &WinterMoistAir::enthalpyKJPerKg, filled.WinterEnthalpy);
  }
  std::uint32_t size = 0;
  std::memcpy(&size, &target, sizeof size);
  CopyWithin(&filled, sizeof filled, &target, size);
}

void CopyWithin(const void* filled, std::size_t filledSize, void* target, std::size_t targetSize) {
  // struct_size, the first field, stays the caller's.
  constexpr std::size_t kSizeField = sizeof(std::uint32_t);
  auto* bytes = static_cast<unsigned char*>(target);
  const std::size_t known = targetSize < filledSize ? targetSize : filledSize;
  if (known > kSizeField)
    std::memcpy(bytes + kSizeField, static_cast<const unsigned char*>(filled) + kSizeField, known - kSizeField);
  if (targetSize > filledSize) std::memset(bytes + filledSize, 0, targetSize - filledSize);
}

}  // namespace Quelmor
