#pragma once
// The commands of vodiduvor. Each returns the process's exit status (ExitStatus.h) and writes its
// result to out and any message, as one line, to err.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/OutputFormat.h"

namespace Ostrel {
class CADODatabase;
}

namespace host {

struct CommandContext {
  std::optional<std::string> databaseUri;  // --db; otherwise $VODIDUVOR_DB or the default file
  std::ostream& out;
  std::ostream& err;
};

// The city a command starts on: by id or by the three names.
struct CityChoice {
  std::optional<long> cityId;
  std::optional<std::array<std::string, 3>> names;  // country, province, city
  int source = 0;                                   // data source: 0 design code, 1 handbook
};

// Creates the tables; then loads the sample catalogue (loadSample) or catalogueFile (when not
// empty) into the design-code table, which a new default database then gets instead of the
// national catalogue.
int RunInit(const CommandContext& context, bool loadSample, const std::string& catalogueFile, OutputFormat format);
// file "-" is standard input.
int RunImport(const CommandContext& context, int source, const std::string& file, OutputFormat format);
// bom: a UTF-8 byte-order mark first, for spreadsheets that need one.
int RunExport(const CommandContext& context, int source, OutputFormat format, bool bom);
int RunShow(const CommandContext& context, const CityChoice& choice, OutputFormat format);
// Cities whose names contain text; with source, only those with a row in that table.
int RunFind(const CommandContext& context, const std::string& text, std::optional<int> source, OutputFormat format);
// The count cities nearest to the point (degrees), placed by their rows in the table of source.
int RunNearest(const CommandContext& context, double latitudeDeg, double longitudeDeg, int count, int source,
               OutputFormat format);
// One level of the catalogue: path is empty, a country, or a country and a province.
int RunList(const CommandContext& context, const std::vector<std::string>& path, OutputFormat format);
int RunCompare(const CommandContext& context, const CityChoice& choice, OutputFormat format);
int RunCompareAll(const CommandContext& context, OutputFormat format);
int RunManage(const CommandContext& context, const CityChoice& choice, OutputFormat format);
// keepGoing: the script goes on after a line that fails, else it stops there (its dialogs cancelled).
int RunScenario(const CommandContext& context, const std::string& script, bool keepGoing, OutputFormat format);
// The city's design-code row gets its station's values of the shipped national catalogue back.
int RunRevert(const CommandContext& context, const CityChoice& choice, OutputFormat format);
// Without an id, lists the deletions that can be undone; with one, undoes it.
int RunRestore(const CommandContext& context, std::optional<long> id, OutputFormat format);

// Writes "vodiduvor: message" as one line to err and returns status.
int Fail(const CommandContext& context, int status, const std::string& message);

// Opens the catalogue for a command that writes into it, as import does: null, with the message
// written and the exit status in status, when it cannot be used.
Ostrel::CADODatabase* OpenForWriting(const CommandContext& context, int& status);

}  // namespace host
