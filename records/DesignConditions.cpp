#include "records/DesignConditions.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <span>
#include <string>

#include "afx/afxstr.h"
#include "records/FileText.h"

namespace Quelmor {
namespace {

bool SamePercentile(double a, double b) { return std::fabs(a - b) < 1e-9; }

double RoundedToTenths(double value) {
  const double rounded = std::round(value * 10.0) / 10.0;
  return rounded == 0.0 ? 0.0 : rounded;  // no "-0"
}

// A number for a message, as the value checks print theirs (at most 15 significant digits).
std::string FormatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

bool IsOneOf(double percentile, std::span<const double> known) {
  for (double p : known)
    if (SamePercentile(p, percentile)) return true;
  return false;
}

const char* KindText(DesignDayKind kind) {
  switch (kind) {
    case DesignDayKind::HeatingDryBulb: return "heating dry-bulb";
    case DesignDayKind::CoolingDryBulb: return "cooling dry-bulb";
    case DesignDayKind::CoolingWetBulb: return "cooling wet-bulb";
  }
  return "";
}

class Mapping {
 public:
  Mapping(const DesignDayFile& file, DesignConditions& conditions, DesignDayFileError& error)
      : m_file(file), m_conditions(conditions), m_error(error) {}

  const DesignDay* Day(DesignDayKind kind, double percentile) const {
    for (const DesignDay& day : m_file.days)
      if (day.kind == kind && SamePercentile(day.percentile, percentile)) return &day;
    return nullptr;
  }

  // The day, or an error that says which column needed it.
  const DesignDay* RequiredDay(DesignDayKind kind, double percentile, const char* column) {
    const DesignDay* day = Day(kind, percentile);
    if (day == nullptr)
      m_error = {0, "", "the file has no " + PercentileText(percentile) + ' ' + KindText(kind) + " design day, which gives " + Gives(column)};
    return day;
  }

  // The field's value, or an error naming the day and the field.
  std::optional<double> Required(const DesignDay& day, const DesignDayField& field, const char* column) {
    if (field.value) return field.value;
    std::string message = field.label + " is empty or missing";
    if (&field == &day.wetBulb && m_file.kind == DesignDayFileKind::DesignDays)
      message = "the day's humidity is given as " + records_detail::QuotedFileText(day.humidityType) + ", not as a wet bulb (Wetbulb)";
    m_error = {field.line, ObjectOf(day), message + "; it gives " + Gives(column), field.column};
    return std::nullopt;
  }

  // The day's pressure, else the standard atmosphere's at the station's elevation.
  std::optional<double> Pressure(const DesignDay& day, const char* column, bool& fromElevation) {
    fromElevation = !day.pressure.value;
    if (day.pressure.value) return day.pressure.value;
    if (!m_file.location.elevation) {
      m_error = {m_file.location.line, m_file.kind == DesignDayFileKind::DesignDays ? "Site:Location" : "LOCATION",
                 "the location has no elevation, which the standard-atmosphere pressure needs for " + Gives(column) +
                     " (" + ObjectOf(day) + " gives no pressure)",
                 m_file.location.column};
      return std::nullopt;
    }
    // At and above this height (m) the standard atmosphere's formula has no pressure (NaN).
    constexpr double kStandardAtmosphereTop = 1.0 / 2.25577e-5;
    if (*m_file.location.elevation >= kStandardAtmosphereTop) {
      m_error = {m_file.location.line, m_file.kind == DesignDayFileKind::DesignDays ? "Site:Location" : "LOCATION",
                 "the elevation " + FormatNumber(*m_file.location.elevation) + " m lies above " +
                     FormatNumber(std::floor(kStandardAtmosphereTop)) +
                     " m, where the standard atmosphere gives no pressure; it would give " + Gives(column) + " (" +
                     ObjectOf(day) + " gives no pressure)",
                 m_file.location.column};
      return std::nullopt;
    }
    // To the pascal, as the design tables and their design-day files give it: the formula's further
    // digits are no measurement, and would be stored as if they were (1000.05752657094 hPa).
    return std::round(StandardAtmospherePressure(*m_file.location.elevation));
  }

  void Set(const char* column, double recordValue, std::string from) { m_values[column] = {recordValue, std::move(from)}; }

  void Finish() {
    for (const WeatherColumn& column : WeatherColumns()) {
      const auto found = m_values.find(column.name);
      if (found == m_values.end()) {
        m_conditions.missing.push_back(&column);
      } else {
        m_conditions.values.push_back({&column, found->second.first, found->second.second});
      }
    }
  }

  std::string ObjectOf(const DesignDay& day) const {
    if (m_file.kind == DesignDayFileKind::WeatherFileHeader) return "DESIGN CONDITIONS";
    return "design day " + records_detail::QuotedFileText(day.name);
  }

 private:
  static std::string Gives(const char* column) {
    const WeatherColumn* found = FindWeatherColumn(column);
    return std::string(column) + " (" + (found ? found->meaning : "") + ")";
  }

  const DesignDayFile& m_file;
  DesignConditions& m_conditions;
  DesignDayFileError& m_error;
  std::map<std::string, std::pair<double, std::string>, std::less<>> m_values;
};

std::string DayText(double percentile, const char* kind) { return "the " + PercentileText(percentile) + ' ' + kind + " day"; }

}  // namespace

const DesignConditionValue* DesignConditions::Find(std::string_view column) const {
  for (const DesignConditionValue& value : values)
    if (AfxEqualNoCase(value.column->name, column)) return &value;
  return nullptr;
}

double StandardAtmospherePressure(double elevationMetres) {
  return 101325.0 * std::pow(1.0 - 2.25577e-5 * elevationMetres, 5.2559);
}

bool MapDesignConditions(const DesignDayFile& file, const DesignDayChoice& choice, DesignConditions& conditions,
                         DesignDayFileError& error) {
  conditions = DesignConditions();
  error = DesignDayFileError();
  conditions.heatingPercentile = choice.heatingPercentile;
  conditions.coolingPercentile = choice.coolingPercentile;
  if (choice.heatingPercentile && !IsOneOf(*choice.heatingPercentile, kHeatingPercentiles)) {
    error.message = PercentileText(*choice.heatingPercentile) + " is not a heating percentile of the design tables (99.6 %, 99 %)";
    return false;
  }
  if (choice.coolingPercentile && !IsOneOf(*choice.coolingPercentile, kCoolingPercentiles)) {
    error.message = PercentileText(*choice.coolingPercentile) + " is not a cooling percentile of the design tables (0.4 %, 1 %, 2 %)";
    return false;
  }
  Mapping map(file, conditions, error);
  using K = DesignDayKind;

  map.Set("JD", file.location.longitude, "the location");
  map.Set("WD", file.location.latitude, "the location");

  // Winter.
  const DesignDay* winterDay = nullptr;
  if (choice.heatingPercentile) {
    const double p = *choice.heatingPercentile;
    winterDay = map.RequiredDay(K::HeatingDryBulb, p, "DjCnSwGqWd");
    if (winterDay == nullptr) return false;
    const std::optional<double> dryBulb = map.Required(*winterDay, winterDay->dryBulb, "DjCnSwGqWd");
    if (!dryBulb) return false;
    map.Set("DjCnSwGqWd", *dryBulb, DayText(p, "heating"));
    map.Set("DjKtSwGqWd", *dryBulb, DayText(p, "heating"));
  } else {
    winterDay = map.RequiredDay(K::HeatingDryBulb, 99.6, "DjKtSwGqWd");
    if (winterDay == nullptr) return false;
    const DesignDay* heatingDay = map.RequiredDay(K::HeatingDryBulb, 99.0, "DjCnSwGqWd");
    if (heatingDay == nullptr) return false;
    const std::optional<double> airConditioning = map.Required(*winterDay, winterDay->dryBulb, "DjKtSwGqWd");
    if (!airConditioning) return false;
    const std::optional<double> heating = map.Required(*heatingDay, heatingDay->dryBulb, "DjCnSwGqWd");
    if (!heating) return false;
    map.Set("DjKtSwGqWd", *airConditioning, DayText(99.6, "heating"));
    map.Set("DjCnSwGqWd", *heating, DayText(99.0, "heating"));
  }
  const std::string winterFrom = DayText(winterDay->percentile, "heating");
  const std::optional<double> winterPressure = map.Pressure(*winterDay, "DjDqy", conditions.winterPressureFromElevation);
  if (!winterPressure) return false;
  map.Set("DjDqy", *winterPressure,
          conditions.winterPressureFromElevation ? std::string("the standard atmosphere at the station's elevation") : winterFrom);
  const std::optional<double> winterWind = map.Required(*winterDay, winterDay->windSpeed, "DjSwPjFs");
  if (!winterWind) return false;
  map.Set("DjSwPjFs", *winterWind, winterFrom);

  // Summer.
  const DesignDay* summerDay = nullptr;
  if (choice.coolingPercentile) {
    const double p = *choice.coolingPercentile;
    summerDay = map.RequiredDay(K::CoolingDryBulb, p, "XjKtSwGqWd");
    if (summerDay == nullptr) return false;
    const std::optional<double> dryBulb = map.Required(*summerDay, summerDay->dryBulb, "XjKtSwGqWd");
    if (!dryBulb) return false;
    map.Set("XjKtSwGqWd", *dryBulb, DayText(p, "cooling dry-bulb"));
    const DesignDay* wetDay = map.Day(K::CoolingWetBulb, p);
    conditions.wetBulbSource = wetDay ? WetBulbSource::WetBulbDays : WetBulbSource::CoincidentWetBulbs;
    const DesignDay& wetBulbDay = wetDay ? *wetDay : *summerDay;
    const std::optional<double> wetBulb = map.Required(wetBulbDay, wetBulbDay.wetBulb, "XjKtSwSqWd");
    if (!wetBulb) return false;
    map.Set("XjKtSwSqWd", *wetBulb, wetDay ? DayText(p, "cooling wet-bulb") : "the coincident wet bulb of " + DayText(p, "cooling dry-bulb"));
  } else {
    // Linear in the percentile between 0.4 % and 1 %, at the design days' precision (0.1 °C): the
    // interpolation knows no more than its two days.
    const double weight = (kDesignCodeCoolingPercentile - 0.4) / (1.0 - 0.4);
    auto between = [weight](double at04, double at1) { return RoundedToTenths(at04 + weight * (at1 - at04)); };
    summerDay = map.RequiredDay(K::CoolingDryBulb, 0.4, "XjKtSwGqWd");
    if (summerDay == nullptr) return false;
    const DesignDay* day1 = map.RequiredDay(K::CoolingDryBulb, 1.0, "XjKtSwGqWd");
    if (day1 == nullptr) return false;
    const std::optional<double> dry04 = map.Required(*summerDay, summerDay->dryBulb, "XjKtSwGqWd");
    if (!dry04) return false;
    const std::optional<double> dry1 = map.Required(*day1, day1->dryBulb, "XjKtSwGqWd");
    if (!dry1) return false;
    map.Set("XjKtSwGqWd", between(*dry04, *dry1), "the interpolation between the 0.4 % and 1 % cooling dry-bulb days");

    const DesignDay* wet04 = map.Day(K::CoolingWetBulb, 0.4);
    const DesignDay* wet1 = map.Day(K::CoolingWetBulb, 1.0);
    const bool wetDays = wet04 != nullptr && wet1 != nullptr;
    conditions.wetBulbSource = wetDays ? WetBulbSource::WetBulbDays : WetBulbSource::CoincidentWetBulbs;
    const DesignDay& from04 = wetDays ? *wet04 : *summerDay;
    const DesignDay& from1 = wetDays ? *wet1 : *day1;
    const std::optional<double> wetBulb04 = map.Required(from04, from04.wetBulb, "XjKtSwSqWd");
    if (!wetBulb04) return false;
    const std::optional<double> wetBulb1 = map.Required(from1, from1.wetBulb, "XjKtSwSqWd");
    if (!wetBulb1) return false;
    map.Set("XjKtSwSqWd", between(*wetBulb04, *wetBulb1),
            wetDays ? "the interpolation between the 0.4 % and 1 % cooling wet-bulb days"
                    : "the interpolation between the coincident wet bulbs of the 0.4 % and 1 % cooling dry-bulb days");
  }
  const std::string summerFrom = DayText(summerDay->percentile, "cooling dry-bulb");
  const std::optional<double> range = map.Required(*summerDay, summerDay->dryBulbRange, "XjJsRJC");
  if (!range) return false;
  map.Set("XjJsRJC", *range, summerFrom);
  const std::optional<double> summerPressure = map.Pressure(*summerDay, "XjDqy", conditions.summerPressureFromElevation);
  if (!summerPressure) return false;
  map.Set("XjDqy", *summerPressure,
          conditions.summerPressureFromElevation ? std::string("the standard atmosphere at the station's elevation") : summerFrom);
  const std::optional<double> summerWind = map.Required(*summerDay, summerDay->windSpeed, "XjSwPjFs");
  if (!summerWind) return false;
  map.Set("XjSwPjFs", *summerWind, summerFrom);

  map.Finish();
  return true;
}

}  // namespace Quelmor
