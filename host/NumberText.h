#pragma once
// Numbers in files and on the command line: the whole text, '.' as the decimal point, finite.

#include <string>
#include <string_view>

namespace host {

bool ParseStrictDouble(std::string_view text, double& value);
bool ParseStrictInt(std::string_view text, int& value);

// The shortest text that reads back as value, after rounding to 15 significant digits so that
// the round-off of a unit conversion does not show ("1020.4", not "1020.4000000000001").
std::string FormatTableNumber(double value);

// The double nearest to value rounded to 15 significant digits: what FormatTableNumber prints,
// as a number. JSON writers print its shortest form, so that the round-off of a unit conversion
// does not show there either (102510.0, not 102509.99999999999).
double RoundedToTableDigits(double value);

}  // namespace host
