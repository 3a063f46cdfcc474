#pragma once
// Quelmor::CheckWeatherValues: what every way into the tables checks of a city's weather values,
// the city editor's ranges and more. A value is refused when it lies outside the range the city
// editor accepts or outside the range every station's value lies in (zovo/WeatherColumns.h); two
// values that contradict each other as they almost never do at a real station (WeatherRelations())
// give a warning, and the values may still be stored.
//
//   const auto findings = Quelmor::CheckWeatherValues(record, given);
//   for (const Quelmor::WeatherValueFinding& finding : findings) ... finding.Refused(), finding.text ...

#include <string>
#include <vector>

#include "records/Export.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

struct WeatherValueFinding {
  enum class Kind { Refused, Warning };
  Kind kind = Kind::Refused;
  const WeatherColumn* column = nullptr;  // the value refused; the first of two that contradict
  const WeatherColumn* other = nullptr;   // the second of two that contradict; null for a range
  std::string text;  // the rule in the table's units: "95 is outside -90 to 90 degrees, ..."

  bool Refused() const { return kind == Kind::Refused; }
};

// Checks the values of the columns in given (the others are not the source's and are not
// looked at), in the record's units: refusals first, in the order of WeatherColumns(), then
// warnings in the order of WeatherRelations(). Empty when every value passes.
VODIDUVOR_API std::vector<WeatherValueFinding> CheckWeatherValues(const CVODiduvorData& record,
                                                                  const WeatherColumnSet& given);

}  // namespace Quelmor
