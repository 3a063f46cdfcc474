#pragma once
// A program's command line and console as UTF-8 text. On Windows the arguments come from the wide
// command line (main's argv is in the system's narrow code page, which cannot hold every Chinese
// name), and the console shows UTF-8.

#include <string>
#include <vector>

namespace VdvOs {

// The program's arguments, argv[0] first, as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes a console the program writes to show UTF-8 text, and standard input, output and error
// binary (Windows: no line feed becomes CR LF, no Ctrl+Z ends a file read from standard input),
// so that the program's bytes are the same on every system; nothing elsewhere.
void UseUtf8Console();

}  // namespace VdvOs
