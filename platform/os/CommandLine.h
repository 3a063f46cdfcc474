#pragma once
// A program's command line and console as UTF-8 text. On Windows the arguments come from the wide
// command line (main's argv is in the system's narrow code page, which cannot hold every Chinese
// name), and the console shows UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace VdvOs {

// The program's arguments, argv[0] first, as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The same, decoded from the character set the words come in: on Windows the wide command line;
// elsewhere the character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), read
// as UTF-8 where that is ASCII (the C locale). False with error set to one line naming the first
// argument that is not text of that character set (GB18030 bytes from a terminal the locale calls
// UTF-8), which would otherwise be searched and echoed as garbage.
bool DecodeArguments(int argc, char** argv, std::vector<std::string>& utf8, std::string& error);

// Text for the person at the terminal: utf8 in the character set that DecodeArguments found the
// locale's, where that is not UTF-8 (a GB18030 terminal), a character it lacks written as '?';
// utf8 as it is where it is UTF-8, and on Windows, whose console shows UTF-8.
std::string ToTerminalText(std::string_view utf8);
// Whether ToTerminalText leaves text as it is.
bool TerminalIsUtf8();

// Makes a console the program writes to show UTF-8 text, and standard input, output and error
// binary (Windows: no line feed becomes CR LF, no Ctrl+Z ends a file read from standard input),
// so that the program's bytes are the same on every system; nothing elsewhere.
void UseUtf8Console();

// Whether standard output goes to a terminal (a console), not a file or a pipe.
bool StandardOutputIsTerminal();

}  // namespace VdvOs
