#pragma once
// Shell completion: the words that may stand where the cursor is on a vodiduvor command line. The
// completion script (completion/vodiduvor.bash) runs
//
//   vodiduvor complete "TEXT OF THE LINE UP TO THE CURSOR"
//
// and reads three parts, one line each: "words" or "files" (complete file names instead), the word
// under the cursor as typed, then the candidates (words only), unquoted. Commands and options come
// from the command line's definition, names of countries, provinces and cities from the catalogue
// that the line's --db (else $VODIDUVOR_DB, else the default file) names. Completion never creates
// a database file and never writes; a catalogue that cannot be read gives no names.

#include <iosfwd>
#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace host {

inline constexpr const char* kCompleteCommand = "complete";

// A line split into words as the shell would (blanks, quotes and backslashes).
struct ShellWords {
  std::vector<std::string> words;  // the last one is the word under the cursor, possibly empty
  std::string typed;               // the word under the cursor as typed, quotes and all
};
ShellWords SplitShellLine(const std::string& line);

struct Completion {
  bool files = false;  // complete file names
  std::vector<std::string> candidates;
};

// What may stand in place of the last word of words (words[0] is the program).
Completion CompleteWords(const CommandLine& line, const std::vector<std::string>& words);

// args: the program, "complete", the text of the line. Returns the exit status (0; 2 without text).
int RunCompletion(const CommandLine& line, const std::vector<std::string>& args, std::ostream& out);

}  // namespace host
