#pragma once
// Small design-day files for tests, and the fixtures of real stations in design-days/.

#include <string>

namespace ddytest {

inline std::string Fixture(const std::string& name) {
  return std::string(VDV_SOURCE_DIR) + "/tests/records/design-days/" + name;
}

// One design day of the current layout, seven lines, with the fields the reader takes.
struct DayText {
  std::string name;
  std::string dryBulb = "33.3";
  std::string range = "10.5";
  std::string humidity = "Wetbulb";
  std::string wetBulb = "23.7";
  std::string pressure = "98934.";
  std::string wind = "5.2";

  std::string Text() const {
    return "SizingPeriod:DesignDay,\n  " + name + ",\n  7, 21, SummerDesignDay,\n  " + dryBulb + ", " + range +
           ", DefaultMultipliers, ,\n  " + humidity + ", " + wetBulb + ", , , , ,\n  " + pressure + ", " + wind +
           ", 230,\n  No, No, No, ASHRAETau, , , 0.455, 2.050;\n";
  }
};

inline std::string Day(const std::string& name) { return DayText{name}.Text(); }

// Three lines.
inline std::string Location(const std::string& elevation = "201.0") {
  return "Site:Location,\n  Chicago Ohare Intl Ap_IL_USA Design_Conditions,\n  41.98, -87.92, -6.0, " + elevation + ";\n";
}

// The days the design code's values need: 99.6 % and 99 % heating, 0.4 % and 1 % cooling.
inline std::string CodeDays() {
  return DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98934.", "4.9"}.Text() +
         DayText{"S Ann Htg 99% Condns DB", "-16.6", "0.0", "Wetbulb", "-16.6", "98934.", "4.9"}.Text() +
         DayText{"S Ann Clg .4% Condns DB=>MWB", "33.3", "10.5", "Wetbulb", "23.7"}.Text() +
         DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6", "10.5", "Wetbulb", "23.0"}.Text();
}

}  // namespace ddytest
