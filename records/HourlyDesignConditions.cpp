#include "records/HourlyDesignConditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "afx/afxstr.h"
#include "records/MoistAir.h"

namespace Quelmor {
namespace {

constexpr double kCoverage = 0.8;           // of a period's hours (or days) a value needs
constexpr std::size_t kDayHoursNeeded = 20;  // of a day's 24
constexpr double kCalmMetresPerSecond = 0.2;  // at or below: calm, no direction
constexpr int kMonths = 12;
constexpr const char* kMonthNames[kMonths] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

double Rounded(double value, double step) {
  const double rounded = std::round(value / step) * step;
  return rounded == 0.0 ? 0.0 : rounded;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Ordinal(std::size_t n) {
  const std::size_t tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string YearsText(std::size_t years) { return std::to_string(years) + (years == 1 ? " year" : " years"); }

int DaysIn(int month, bool leap) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap ? 29 : kDays[month - 1];
}

struct Sum {
  double total = 0.0;
  std::size_t count = 0;
  void Add(double value) {
    total += value;
    ++count;
  }
  double Mean() const { return total / static_cast<double>(count); }
};

// One month of one year.
struct MonthOfYear {
  std::size_t expectedHours = 0;
  std::size_t expectedDays = 0;
  Sum dryBulb, humidity, pressure, windSpeed, dryBulbAt14, humidityAt14;
  std::array<std::size_t, 16> directions{};  // hours by sector, calms excluded
  std::array<Sum, 16> directionSpeeds;
};

// The hour's thermodynamic wet bulb: from its dew point, else its relative humidity (with respect
// to water), and its pressure.
std::optional<double> HourWetBulb(const HourlyRecord& hour) {
  if (!hour.dryBulbC || !hour.pressurePa) return std::nullopt;
  std::optional<double> vapour;
  if (hour.dewPointC) vapour = SaturationPressurePa(*hour.dewPointC);
  else if (hour.relativeHumidityPercent)
    vapour = *hour.relativeHumidityPercent / 100.0 * SaturationPressureOverWaterPa(*hour.dryBulbC);
  if (!vapour) return std::nullopt;
  // A dew point a little above the dry bulb (rounding in the file) is saturated air.
  vapour = std::min(*vapour, SaturationPressurePa(*hour.dryBulbC));
  const std::optional<double> w = HumidityRatioKgPerKg(*vapour, *hour.pressurePa);
  if (!w) return std::nullopt;
  return WetBulbC(*hour.dryBulbC, *w, *hour.pressurePa);
}

class Computation {
 public:
  Computation(const std::vector<HourlyWeatherFile>& years, HourlyDesignConditions& out) : m_years(years), m_out(out) {}

  void Run() {
    Collect();
    ClimateMonths();
    DailyColumns();
    HourlyColumns();
    MonthlyColumns();
    DerivedColumns();
    Finish();
  }

 private:
  void Collect() {
    m_months.assign(m_years.size(), std::vector<MonthOfYear>(kMonths));
    for (std::size_t y = 0; y < m_years.size(); ++y) {
      const HourlyWeatherFile& file = m_years[y];
      const bool leap = file.expectedHours > 8760;
      m_out.expectedHours += file.expectedHours;
      m_expectedDays += file.expectedHours / 24;
      for (int m = 1; m <= kMonths; ++m) {
        m_months[y][m - 1].expectedDays = static_cast<std::size_t>(DaysIn(m, leap));
        m_months[y][m - 1].expectedHours = m_months[y][m - 1].expectedDays * 24;
      }
      std::map<std::pair<int, int>, Sum> days;
      for (const HourlyRecord& hour : file.hours) {
        ++m_out.hours;
        MonthOfYear& month = m_months[y][hour.month - 1];
        if (hour.dryBulbC) {
          const double t = *hour.dryBulbC;
          days[{hour.month, hour.day}].Add(t);
          month.dryBulb.Add(t);
          m_dryBulbs.push_back(t);
          if (hour.hour == 14) month.dryBulbAt14.Add(t);
          if (!m_out.highest || t > m_out.highest->dryBulbC) m_out.highest = HourlyExtreme{t, hour.month, hour.day, hour.hour, y};
          if (!m_out.lowest || t < m_out.lowest->dryBulbC) m_out.lowest = HourlyExtreme{t, hour.month, hour.day, hour.hour, y};
        }
        if (hour.relativeHumidityPercent) {
          month.humidity.Add(*hour.relativeHumidityPercent);
          if (hour.hour == 14) month.humidityAt14.Add(*hour.relativeHumidityPercent);
        }
        if (hour.pressurePa) month.pressure.Add(*hour.pressurePa);
        if (hour.windSpeedMetresPerSecond) {
          const double speed = *hour.windSpeedMetresPerSecond;
          month.windSpeed.Add(speed);
          if (speed > kCalmMetresPerSecond && hour.windDirectionDegrees) {
            const auto sector = static_cast<std::size_t>(std::fmod(*hour.windDirectionDegrees + 11.25, 360.0) / 22.5) % 16;
            ++month.directions[sector];
            month.directionSpeeds[sector].Add(speed);
          }
        }
        if (const std::optional<double> wetBulb = HourWetBulb(hour)) m_wetBulbs.push_back(*wetBulb);
      }
      for (const auto& [day, sum] : days) {
        if (sum.count < kDayHoursNeeded) continue;
        m_dailyMeans.push_back(sum.Mean());
        m_dailyMeanHours += sum.count;
      }
    }
    m_out.hoursWithoutDryBulb = m_out.expectedHours - m_dryBulbs.size();
  }

  // Each calendar month's mean dry bulb over the years whose month has 80 % of its hours.
  void ClimateMonths() {
    m_climateOk = true;
    for (int m = 0; m < kMonths; ++m) {
      Sum means;
      for (const auto& year : m_months)
        if (Covered(year[m].dryBulb.count, year[m].expectedHours)) means.Add(year[m].dryBulb.Mean());
      if (means.count == 0) {
        m_climateOk = false;
        if (m_climateWhy.empty())
          m_climateWhy = std::string("no year's ") + kMonthNames[m] + " has 80 % of its hours with a dry bulb, so the coldest and "
                         "hottest months cannot be told";
        continue;
      }
      m_climate[m] = means.Mean();
    }
    if (!m_climateOk) return;
    for (int m = 0; m < kMonths; ++m) m_order[m] = m;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return m_climate[a] < m_climate[b]; });
  }

  static bool Covered(std::size_t have, std::size_t of) {
    return of > 0 && static_cast<double>(have) >= kCoverage * static_cast<double>(of);
  }

  HourlyColumnValue& Column(const char* name) {
    HourlyColumnValue& value = m_values[name];
    value.column = FindWeatherColumn(name);
    return value;
  }

  // The k-th of the sorted values, k in proportion to the count: per days a year (of 365) or hours
  // a year (of 8760).
  void Percentile(const char* name, std::vector<double> values, double perYear, double periodsAYear, bool lowest,
                  std::size_t expected, const char* unit, const std::string& what, std::size_t hoursUsed,
                  std::size_t hoursMissing, const std::string& shortage) {
    HourlyColumnValue& value = Column(name);
    value.hoursUsed = hoursUsed;
    value.hoursMissing = hoursMissing;
    if (!Covered(values.size(), expected)) {
      value.whyEmpty = shortage;
      value.hoursUsed = 0;
      return;
    }
    const auto k = static_cast<std::size_t>(std::lround(perYear * static_cast<double>(values.size()) / periodsAYear));
    if (k >= values.size()) {
      value.whyEmpty = "too few " + std::string(unit) + " for the " + Ordinal(k + 1) + " value";
      value.hoursUsed = 0;
      return;
    }
    if (lowest) std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    else std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end(), std::greater<>());
    value.recordValue = Rounded(values[k], 0.1);
    value.basis = what + ": the " + Ordinal(k + 1) + (lowest ? " lowest" : " highest") + " of " +
                  std::to_string(values.size()) + ' ' + unit + " (" + YearsText(m_years.size()) + ")";
  }

  std::string DayShortage() const {
    return "only " + std::to_string(m_dailyMeans.size()) + " of " + std::to_string(m_expectedDays) +
           " days have 20 or more hours with a dry bulb (80 % of the days needed)";
  }

  void DailyColumns() {
    const std::size_t missing = m_out.hoursWithoutDryBulb;
    Percentile("DjCnSwGqWd", m_dailyMeans, 5.0, 365.0, true, m_expectedDays, "daily means",
               "the daily mean not exceeded on 5 days a year on average", m_dailyMeanHours, missing, DayShortage());
    Percentile("DjKtSwGqWd", m_dailyMeans, 1.0, 365.0, true, m_expectedDays, "daily means",
               "the daily mean not exceeded on 1 day a year on average", m_dailyMeanHours, missing, DayShortage());
    Percentile("XjKtRPjWd", m_dailyMeans, 5.0, 365.0, false, m_expectedDays, "daily means",
               "the daily mean exceeded on 5 days a year on average", m_dailyMeanHours, missing, DayShortage());
    if (Covered(m_dailyMeans.size(), m_expectedDays)) {
      DegreeDays days;
      for (double mean : m_dailyMeans) {
        days.heating18 += std::max(0.0, 18.0 - mean);
        days.cooling26 += std::max(0.0, mean - 26.0);
      }
      const double years = static_cast<double>(m_dailyMeans.size()) / 365.0;
      days.heating18 /= years;
      days.cooling26 /= years;
      m_out.degreeDays = days;
    }
  }

  void HourlyColumns() {
    const std::size_t expected = m_out.expectedHours;
    Percentile("XjKtSwGqWd", m_dryBulbs, 50.0, 8760.0, false, expected, "hourly dry bulbs",
               "the dry bulb exceeded in 50 hours a year on average", m_dryBulbs.size(), m_out.hoursWithoutDryBulb,
               "only " + std::to_string(m_dryBulbs.size()) + " of " + std::to_string(expected) +
                   " hours have a dry bulb (80 % needed)");
    Percentile("XjKtSwSqWd", m_wetBulbs, 50.0, 8760.0, false, expected, "hourly wet bulbs",
               "the wet bulb exceeded in 50 hours a year on average, each hour's from its dry bulb, dew point (else "
               "humidity) and pressure",
               m_wetBulbs.size(), expected - m_wetBulbs.size(),
               "only " + std::to_string(m_wetBulbs.size()) + " of " + std::to_string(expected) +
                   " hours have a dry bulb, a dew point or humidity, and a pressure (80 % needed)");
  }

  // The mean over the years of a month's quantity; every year's month needs 80 % of its hours (or
  // days for the 14:00 values). False with why when none has.
  bool MonthMean(int month, Sum MonthOfYear::*quantity, bool byDays, const char* what, double& mean, std::size_t& used,
                 std::size_t& missing, std::string& why) const {
    Sum means;
    used = missing = 0;
    for (const auto& year : m_months) {
      const MonthOfYear& m = year[month];
      const std::size_t of = byDays ? m.expectedDays : m.expectedHours;
      missing += of - std::min(of, (m.*quantity).count);
      if (!Covered((m.*quantity).count, of)) continue;
      means.Add((m.*quantity).Mean());
      used += (m.*quantity).count;
    }
    if (means.count == 0) {
      why = std::string("no year's ") + kMonthNames[month] + " has 80 % of its " + (byDays ? "days" : "hours") + " with " + what;
      return false;
    }
    mean = means.Mean();
    return true;
  }

  // A month's (or the three months') mean of a quantity, in the record's unit by factor and rounded.
  void MonthsColumn(const char* name, const std::vector<int>& months, Sum MonthOfYear::*quantity, bool byDays,
                    const char* what, double factor, double step, const std::string& basis) {
    HourlyColumnValue& value = Column(name);
    if (!m_climateOk) {
      value.whyEmpty = m_climateWhy;
      return;
    }
    Sum means;
    for (int month : months) {
      double mean = 0.0;
      std::size_t used = 0, missing = 0;
      if (!MonthMean(month, quantity, byDays, what, mean, used, missing, value.whyEmpty)) {
        value.hoursUsed = 0;
        return;
      }
      means.Add(mean);
      value.hoursUsed += used;
      value.hoursMissing += missing;
    }
    value.recordValue = Rounded(means.Mean(), step) * factor;
    value.basis = basis;
  }

  std::string MonthList(const std::vector<int>& months) const {
    std::string text;
    for (std::size_t k = 0; k < months.size(); ++k)
      text += (k == 0 ? "" : k + 1 == months.size() ? " and " : ", ") + std::string(kMonthNames[months[k]]);
    return text;
  }

  void MonthlyColumns() {
    if (!m_climateOk) {
      for (const char* name : {"DjTfSwGqWd", "ZlYPjXdSd", "DjKtSwXdSd", "XjTfSwGqWd", "XjTfSwXdSd", "ZRYPjXdSd", "DjDqy",
                               "XjDqy", "DjSwPjFs", "XjSwPjFs", "DjSwZdFxPjFs"})
        Column(name).whyEmpty = m_climateWhy;
      return;
    }
    const int coldest = m_order.front();
    const int hottest = m_order.back();
    // The three coldest and hottest months, in the calendar's order.
    std::vector<int> cold3(m_order.begin(), m_order.begin() + 3);
    std::vector<int> hot3(m_order.end() - 3, m_order.end());
    std::sort(cold3.begin(), cold3.end());
    std::sort(hot3.begin(), hot3.end());
    const std::string coldName = kMonthNames[coldest];
    const std::string hotName = kMonthNames[hottest];
    const std::string years = " (" + YearsText(m_years.size()) + ")";
    using M = MonthOfYear;
    MonthsColumn("DjTfSwGqWd", {coldest}, &M::dryBulb, false, "a dry bulb", 1.0, 0.1,
                 "the coldest month's mean: " + coldName + years);
    MonthsColumn("ZlYPjXdSd", {coldest}, &M::humidity, false, "a humidity", 0.01, 1.0,
                 "the coldest month's mean relative humidity: " + coldName + years);
    MonthsColumn("DjKtSwXdSd", {coldest}, &M::humidity, false, "a humidity", 0.01, 1.0,
                 "the coldest month's mean relative humidity: " + coldName + years);
    MonthsColumn("XjTfSwGqWd", {hottest}, &M::dryBulbAt14, true, "a 14:00 dry bulb", 1.0, 0.1,
                 "the hottest month's mean of the 14:00 values: " + hotName + years);
    MonthsColumn("XjTfSwXdSd", {hottest}, &M::humidityAt14, true, "a 14:00 humidity", 0.01, 1.0,
                 "the hottest month's mean relative humidity at 14:00: " + hotName + years);
    MonthsColumn("ZRYPjXdSd", {hottest}, &M::humidity, false, "a humidity", 0.01, 1.0,
                 "the hottest month's mean relative humidity: " + hotName + years);
    // Pressures in hPa to 0.1, as the tables hold them; the record's Pa.
    MonthsColumn("DjDqy", cold3, &M::pressure, false, "a pressure", 1.0, 10.0,
                 "the mean of the three coldest months: " + MonthList(cold3) + years);
    MonthsColumn("XjDqy", hot3, &M::pressure, false, "a pressure", 1.0, 10.0,
                 "the mean of the three hottest months: " + MonthList(hot3) + years);
    MonthsColumn("DjSwPjFs", cold3, &M::windSpeed, false, "a wind speed", 1.0, 0.1,
                 "the mean of the three coldest months: " + MonthList(cold3) + years);
    MonthsColumn("XjSwPjFs", hot3, &M::windSpeed, false, "a wind speed", 1.0, 0.1,
                 "the mean of the three hottest months: " + MonthList(hot3) + years);
    PrevailingWind(cold3);
  }

  void PrevailingWind(const std::vector<int>& months) {
    HourlyColumnValue& value = Column("DjSwZdFxPjFs");
    std::array<std::size_t, 16> counts{};
    std::array<Sum, 16> speeds;
    std::size_t expected = 0, withSpeed = 0;
    for (const auto& year : m_months) {
      for (int month : months) {
        const MonthOfYear& m = year[month];
        expected += m.expectedHours;
        withSpeed += m.windSpeed.count;
        for (std::size_t s = 0; s < 16; ++s) {
          counts[s] += m.directions[s];
          speeds[s].total += m.directionSpeeds[s].total;
          speeds[s].count += m.directionSpeeds[s].count;
        }
      }
    }
    value.hoursMissing = expected - std::min(expected, withSpeed);
    if (!Covered(withSpeed, expected)) {
      value.whyEmpty = "only " + std::to_string(withSpeed) + " of the three coldest months' " + std::to_string(expected) +
                       " hours have a wind speed (80 % needed)";
      return;
    }
    const std::size_t most = static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (counts[most] == 0) {
      value.whyEmpty = "every hour of the three coldest months is calm";
      return;
    }
    static constexpr const char* kSectors[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                                 "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    value.recordValue = Rounded(speeds[most].Mean(), 0.1);
    value.hoursUsed = counts[most];
    value.basis = std::string("the mean speed of the three coldest months' most frequent direction, ") + kSectors[most] + " (" +
                  std::to_string(counts[most]) + " hours of 16 directions, calms excluded; " + YearsText(m_years.size()) + ")";
  }

  void DerivedColumns() {
    const HourlyColumnValue& dry = m_values["XjKtSwGqWd"];
    const HourlyColumnValue& mean = m_values["XjKtRPjWd"];
    HourlyColumnValue& range = Column("XjJsRJC");
    if (dry.recordValue && mean.recordValue) {
      range.recordValue = Rounded((*dry.recordValue - *mean.recordValue) / 0.52, 0.1);
      range.basis = "(XjKtSwGqWd − XjKtRPjWd) / 0.52, the design code's daily range";
      range.hoursUsed = dry.hoursUsed;
      range.hoursMissing = dry.hoursMissing;
    } else {
      range.whyEmpty = "it needs XjKtSwGqWd and XjKtRPjWd";
    }
    HourlyColumnValue& zone = Column("DistrictCode");
    if (m_out.degreeDays) {
      zone.recordValue = ClimateZoneOf(*m_out.degreeDays);
      zone.basis = "HDD18 " + Number(std::round(m_out.degreeDays->heating18)) + ", CDD26 " +
                   Number(std::round(m_out.degreeDays->cooling26)) + " K·d a year, from the daily means" +
                   (IsMildClimate(*m_out.degreeDays) ? " (a mild climate: the zone its winter gives)" : "");
      zone.hoursUsed = m_dailyMeanHours;
      zone.hoursMissing = m_out.hoursWithoutDryBulb;
    } else {
      zone.whyEmpty = DayShortage();
    }
    const DesignDayLocation& location = m_out.location;
    HourlyColumnValue& longitude = Column("JD");
    longitude.recordValue = location.longitude;
    longitude.basis = "the location";
    HourlyColumnValue& latitude = Column("WD");
    latitude.recordValue = location.latitude;
    latitude.basis = "the location";
  }

  void Finish() {
    for (const WeatherColumn& column : WeatherColumns()) {
      const auto found = m_values.find(column.name);
      if (found == m_values.end()) m_out.notGiven.push_back(&column);
      else m_out.columns.push_back(found->second);
    }
  }

  const std::vector<HourlyWeatherFile>& m_years;
  HourlyDesignConditions& m_out;
  std::vector<std::vector<MonthOfYear>> m_months;  // [year][month - 1]
  std::vector<double> m_dryBulbs, m_wetBulbs, m_dailyMeans;
  std::size_t m_dailyMeanHours = 0;
  std::size_t m_expectedDays = 0;
  std::array<double, kMonths> m_climate{};
  std::array<int, kMonths> m_order{};  // months coldest first, counted from 0
  bool m_climateOk = false;
  std::string m_climateWhy;
  std::map<std::string, HourlyColumnValue, std::less<>> m_values;
};

bool SameStation(const DesignDayLocation& a, const DesignDayLocation& b) {
  if (!a.stationNumber.empty() && !b.stationNumber.empty()) return a.stationNumber == b.stationNumber;
  return std::fabs(a.latitude - b.latitude) < 0.05 && std::fabs(a.longitude - b.longitude) < 0.05;
}

}  // namespace

const HourlyColumnValue* HourlyDesignConditions::Find(std::string_view column) const {
  for (const HourlyColumnValue& value : columns)
    if (AfxEqualNoCase(value.column->name, column)) return &value;
  return nullptr;
}

DesignConditions HourlyDesignConditions::Conditions() const {
  DesignConditions conditions;
  for (const HourlyColumnValue& value : columns) {
    if (value.recordValue) conditions.values.push_back({value.column, *value.recordValue, value.basis});
    else conditions.missing.push_back(value.column);
  }
  for (const WeatherColumn* column : notGiven) conditions.missing.push_back(column);
  return conditions;
}

namespace {

bool SameHours(const std::vector<HourlyRecord>& a, const std::vector<HourlyRecord>& b) {
  const auto fields = [](const HourlyRecord& h) {
    return std::tie(h.year, h.month, h.day, h.hour, h.dryBulbC, h.dewPointC, h.relativeHumidityPercent, h.pressurePa,
                    h.windDirectionDegrees, h.windSpeedMetresPerSecond);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const HourlyRecord& x, const HourlyRecord& y) { return fields(x) == fields(y); });
}

}  // namespace

bool ComputeHourlyDesignConditions(const std::vector<HourlyWeatherFile>& years, HourlyDesignConditions& conditions,
                                   std::string& error) {
  conditions = HourlyDesignConditions();
  error.clear();
  if (years.empty()) {
    error = "no weather file";
    return false;
  }
  for (const HourlyWeatherFile& year : years) {
    if (!SameStation(year.location, years.front().location)) {
      error = year.path + " is another station (" + year.location.city + " " + year.location.stationNumber + ") than " +
              years.front().path + " (" + years.front().location.city + " " + years.front().location.stationNumber +
              "): the files must be one station's years";
      return false;
    }
    conditions.typicalYear = conditions.typicalYear || year.typicalYear;
  }
  // A year given twice (the same file, or a copy of it) would count its days and hours twice and
  // call the record one year longer than it is.
  for (std::size_t k = 1; k < years.size(); ++k) {
    for (std::size_t j = 0; j < k; ++j) {
      if (SameHours(years[k].hours, years[j].hours)) {
        error = years[k].path + " holds the same hourly records as " + years[j].path +
                ": each year of the station is given once";
        return false;
      }
    }
  }
  conditions.location = years.front().location;
  conditions.years = years.size();
  Computation(years, conditions).Run();
  return true;
}

}  // namespace Quelmor
