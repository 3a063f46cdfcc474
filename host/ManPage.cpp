#include "host/ManPage.h"

#include <cstdio>
#include <ostream>

#include "entry/ModuleVersion.h"

namespace host {
namespace {

// Sections that only the manual has: what the command reads from its environment, the files it
// uses and a few examples.
constexpr const char* kEnvironment[][2] = {
    {"VODIDUVOR_DB", "The database when --db is not given, in the same forms."},
    {"XDG_DATA_HOME, HOME",
     "The default database is $XDG_DATA_HOME/vodiduvor/weather.db ($HOME/.local/share/vodiduvor/weather.db when "
     "XDG_DATA_HOME is unset); its first use creates it with the national catalogue."},
    {"VODIDUVOR_TABLE_COUNTRY, VODIDUVOR_TABLE_PROVINCE, VODIDUVOR_TABLE_CITY, VODIDUVOR_TABLE_WEATHER, "
     "VODIDUVOR_TABLE_WEATHER_NEW",
     "The names of the five tables, when not Country, Province, City, Weather (the design-code table) and WeatherNew "
     "(the handbook table); plain SQL identifiers only: another name is refused with a warning and the default "
     "kept."},
    {"VODIDUVOR_TABLE_PROVENANCE, VODIDUVOR_TABLE_RECYCLE, VODIDUVOR_TABLE_RECYCLE_ROW",
     "The same for the tables of the rows' provenance and of the deletions that can be undone (Provenance, Recycle, "
     "RecycleRow)."},
    {"PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSFILE, PGSERVICE, PGSSLMODE, PGCONNECT_TIMEOUT",
     "For a postgresql:// URI, libpq takes what the URI leaves out from these, as for any libpq program (a password "
     "belongs in ~/.pgpass, never in a URI that others can see). PGPASSWORD works too, but any user of the machine "
     "may read a process's environment."},
    {"TMPDIR",
     "The folder of the temporary files: standard input or a pipe that import reads twice, and an export larger "
     "than 1 MB while it waits to be written (default /tmp)."},
    {"LC_ALL, LC_CTYPE, LANG",
     "The character set the arguments are read in (UTF-8 in the C locale): an argument that is not text of it is "
     "refused. The messages, and the results written to the terminal, are in it too; results written to a file "
     "or a pipe are UTF-8."},
    {"DISPLAY", "The display that manage opens its window on."},
    {"VODIDUVOR_UI, VODIDUVOR_UI_SCRIPT",
     "What the module's entry points open in a host program: VODIDUVOR_UI=headless no window, with "
     "VODIDUVOR_UI_SCRIPT=FILE a scenario script playing the user in the dialogs; wx real windows (see "
     "docs/embedding.md, docs/scenarios.md). vodiduvor manage always opens a real window, and vodiduvor run plays "
     "a script itself."},
    {"VODIDUVOR_GRID_THEME", "The look of the parameter grid, a whole number (the host's property theme)."},
    {"VODIDUVOR_TRACE_SQL",
     "1: every statement that reaches a database is written to standard error, with its placeholders, never the "
     "values."},
    {"VODIDUVOR_TRACE_UI", "1: the window layer's diagnostics for developers are written to standard error."},
};

constexpr const char* kFiles[][2] = {
    {"$XDG_DATA_HOME/vodiduvor/weather.db",
     "The default database (SQLite, with its -wal and -shm files beside it while a command uses it)."},
    {"share/vodiduvor/design-code-stations.csv",
     "The national design code's 294 stations, which a new default database is filled with; beside the module's "
     "lib/ folder (/usr/share/vodiduvor/ from the Debian package)."},
    {"share/vodiduvor/sample-cities.csv", "The thirteen cities that init --sample loads."},
    {"share/bash-completion/completions/vodiduvor", "The completion of bash, which asks vodiduvor complete LINE."},
    {"~/.pgpass", "libpq's passwords for a postgresql:// URI."},
};

constexpr const char* kExamples[][2] = {
    {"vodiduvor show --names 中国 黑龙江 哈尔滨", "What the host receives for Harbin, as JSON."},
    {"vodiduvor find beijing", "Cities by a part of their names, their pinyin (bj) or without regard to case."},
    {"vodiduvor find --format csv 广 > found.csv", "The same as CSV."},
    {"vodiduvor nearest 31.0 121.0 -n 3", "The three cities nearest to a point, in degrees."},
    {"vodiduvor list 中国 广东", "The cities of a province, and the tables that hold a row for each."},
    {"vodiduvor compare --names 中国 北京 北京", "The two tables' values side by side."},
    {"vodiduvor export --bom > cities.csv", "Every city with a row in the design-code table, for a spreadsheet."},
    {"vodiduvor import --source handbook cities.csv", "The same rows into the handbook table."},
    {"vodiduvor --db postgresql://db.office/weather init --catalogue /usr/share/vodiduvor/design-code-stations.csv",
     "A design office's shared catalogue, filled with the national one."},
    {"vodiduvor manage --names 中国 四川 成都", "The weather manager on Chengdu, in a window."},
};

// A help text ("open the weather manager …") as a sentence of the manual.
std::string Sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

void Paragraph(std::ostream& out, const std::string& text) {
  if (!text.empty()) out << ".PP\n" << RoffText(text) << '\n';
}

void Item(std::ostream& out, const std::string& term, const std::string& text) {
  out << ".TP\n.B " << RoffText(term) << '\n' << RoffText(text) << '\n';
}

void Options(std::ostream& out, const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_name(false, false) == "--help") continue;
    Item(out, CommandLine::OptionText(*option), option->get_description());
  }
}

}  // namespace

std::string RoffText(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c >= 0x80) {
      // A character beyond ASCII by its code point, which roff reads whatever its input encoding.
      const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      unsigned cp = c & (0x3F >> (length - 1));
      for (std::size_t n = 1; n < length && k + 1 < text.size(); ++n) cp = (cp << 6) | (text[++k] & 0x3F);
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\[u%04X]", cp);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void WriteManPage(const CommandLine& line, std::ostream& out) {
  const CLI::App& app = line.App();
  out << ".\\\" The manual of vodiduvor, written by vodiduvor_manpage from the command line's definition.\n"
      << ".TH VODIDUVOR 1 \"" << VDV_VERSION_DATE << "\" \"vodiduvor " << VODiduvorVersion() << "\" \"User Commands\"\n"
      << ".nh\n.ad l\n"
      << ".SH NAME\nvodiduvor \\- outdoor design weather conditions of cities\n"
      << ".SH SYNOPSIS\n" << RoffText(CommandLine::Synopsis("")) << '\n';
  for (const CLI::App* command : line.Commands())
    out << ".br\n" << RoffText("vodiduvor " + CommandLine::Synopsis(command->get_name())) << '\n';
  out << ".SH DESCRIPTION\n" << RoffText(app.get_description()) << '\n';
  Paragraph(out, CommandLine::Details(""));
  out << ".SH OPTIONS\n";
  Item(out, "-h, --help", "print the help of the program, or after a command that command's, and exit");
  Options(out, app);
  out << ".SH COMMANDS\n";
  for (const CLI::App* command : line.Commands()) {
    out << ".SS \"" << RoffText(CommandLine::Synopsis(command->get_name())) << "\"\n"
        << RoffText(Sentence(command->get_description())) << '\n';
    Paragraph(out, CommandLine::Details(command->get_name()));
    Options(out, *command);
    Paragraph(out, "Exit status: " + CommandLine::ExitStatusText(command->get_name()));
  }
  out << ".SH EXIT STATUS\n" << RoffText(CommandLine::ExitStatusText("")) << '\n'
      << ".PP\nResults go to standard output. Every error is one line on standard error; one that concerns a "
         "place in a file begins with FILE:LINE:COLUMN:, the others with vodiduvor:.\n"
      << ".SH ENVIRONMENT\n";
  for (const auto& [name, text] : kEnvironment) Item(out, name, text);
  out << ".SH FILES\n";
  for (const auto& [name, text] : kFiles) Item(out, name, text);
  out << ".SH EXAMPLES\n";
  for (const auto& [command, text] : kExamples) out << ".TP\n.B " << RoffText(command) << '\n' << RoffText(text) << '\n';
  out << ".SH SEE ALSO\n"
      << RoffText("The documentation, installed in share/doc/vodiduvor/ of the prefix (/usr/share/doc/vodiduvor/ "
                  "from the Debian package): docs/host.md (this command, its CSV and JSON), docs/scenarios.md (scenario "
                  "scripts), docs/database.md (tables, connections and units), docs/weather-columns.md (every weather "
                  "column), docs/design-conditions.md (design conditions from weather records), README.md. For a "
                  "program that embeds the module, share/doc/libvodiduvor-dev/ (docs/embedding.md, docs/c-api.md).")
      << "\n.PP\n.BR sqlite3 (1),\n.BR psql (1)\n";
}

}  // namespace host
