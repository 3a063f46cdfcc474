#include "host/ManPage.h"

#include <cstdio>
#include <ostream>

#include "entry/ModuleVersion.h"

namespace host {
namespace {

// Sections that only the manual has: where the command looks for its database and its display.
constexpr const char* kEnvironment[][2] = {
    {"VODIDUVOR_DB", "The database when --db is not given, in the same forms."},
    {"XDG_DATA_HOME",
     "The default database is $XDG_DATA_HOME/vodiduvor/weather.db (~/.local/share/vodiduvor/weather.db when it is "
     "unset); it is created with its tables on first use."},
    {"VODIDUVOR_TABLE_COUNTRY, VODIDUVOR_TABLE_PROVINCE, VODIDUVOR_TABLE_CITY, VODIDUVOR_TABLE_WEATHER, "
     "VODIDUVOR_TABLE_WEATHER_NEW",
     "The names of the five tables, when not Country, Province, City, Weather (the design-code table) and WeatherNew "
     "(the handbook table); plain SQL identifiers only: another name is refused with a warning and the default "
     "kept."},
    {"DISPLAY", "The display that manage opens its window on."},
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
      << ".TH VODIDUVOR 1 \"\" \"vodiduvor " << VODiduvorVersion() << "\" \"User Commands\"\n"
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
  out << ".SH SEE ALSO\n"
      << "The project's documentation: docs/host.md (this command), docs/scenarios.md (scenario scripts), "
         "docs/database.md (tables, columns and units).\n";
}

}  // namespace host
