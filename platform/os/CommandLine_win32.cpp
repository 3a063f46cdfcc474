#include "os/CommandLine.h"

#include "os/Wide.h"  // windows.h, which shellapi.h needs first

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

namespace VdvOs {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    // A command line the system splits otherwise than the C library did: the narrow one.
    if (wide != nullptr) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool DecodeArguments(int argc, char** argv, std::vector<std::string>& utf8, std::string& error) {
  error.clear();
  utf8 = Utf8Arguments(argc, argv);  // the wide command line holds every character
  return true;
}

std::string ToTerminalText(std::string_view utf8) { return std::string(utf8); }

bool TerminalIsUtf8() { return true; }

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;  // a console has a mode; a file or a pipe has none
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace VdvOs
