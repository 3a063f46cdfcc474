#pragma once
// The manual page vodiduvor(1), written from the command line's definition (CommandLine.h): the
// synopses, option texts, details and exit statuses are the ones --help prints.

#include <iosfwd>
#include <string>

#include "host/CommandLine.h"

namespace host {

// The page in man(7) markup, all ASCII.
void WriteManPage(const CommandLine& line, std::ostream& out);

// Text as roff shows it literally: backslashes and minus signs escaped, characters beyond ASCII as
// their code points (\[u2026]), and a line that would begin with a control character guarded.
std::string RoffText(const std::string& text);

}  // namespace host
