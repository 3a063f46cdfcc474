#pragma once
// Numbers as the host writes them; the strict readers of files and the command line are the records' own.

#include <string>
#include <string_view>

#include "records/StrictNumber.h"

namespace host {

using Quelmor::ParseStrictDouble;
using Quelmor::ParseStrictInt;

// The shortest text that reads back as value, after rounding to 15 significant digits so that
// the round-off of a unit conversion does not show ("1020.4", not "1020.4000000000001").
std::string FormatTableNumber(double value);

// The double nearest to value rounded to 15 significant digits: what FormatTableNumber prints,
// as a number. JSON writers print its shortest form, so that the round-off of a unit conversion
// does not show there either (102510.0, not 102509.99999999999).
double RoundedToTableDigits(double value);

}  // namespace host
