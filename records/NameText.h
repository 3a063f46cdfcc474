#pragma once
// Names of countries, provinces and cities are text of one line: every way into the tables (the
// catalogue's import, the city editor, the design-day import) refuses a name that holds a control
// character, which would break the lines of every list that shows it (the command's output, a CSV
// file, the tree).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/Export.h"

namespace Quelmor {

// The name as it is stored: without the white space around it (space, tab, line feed, vertical
// tab, form feed, carriage return), the blanks the city editor trims a typed name of. Every way
// into the tables trims a name so before it checks it, so that a name reads the same whichever
// way it came; a view into name.
VODIDUVOR_API std::string_view TrimmedName(std::string_view name);

// A character that no name may hold.
struct NameFault {
  std::size_t offset = 0;     // of its first byte in the name
  std::size_t character = 1;  // 1-based, in characters (UTF-8 code points)
  char32_t codePoint = 0;
};

// The first character of name that is a control character (C0: U+0000 to U+001F, DEL U+007F, C1:
// U+0080 to U+009F) or a line or paragraph separator (U+2028, U+2029); none when there is none.
VODIDUVOR_API std::optional<NameFault> FindNameFault(std::string_view name);

// What the character is, for a message: "a line feed (U+000A)", "a tab (U+0009)", "the control
// character U+0085".
VODIDUVOR_API std::string NameFaultCharacter(const NameFault& fault);

}  // namespace Quelmor
