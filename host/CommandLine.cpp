#include "host/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "entry/ModuleVersion.h"
#include "host/DatabaseUri.h"
#include "host/NumberText.h"

namespace host {
namespace {

struct CommandText {
  const char* synopsis;
  const char* exitStatus;
  const char* details;  // what the options do together, beyond each one's help; may be empty
};

// The synopsis and exit statuses of each command; "" is the program itself.
const std::map<std::string, CommandText>& CommandTexts() {
  static const std::map<std::string, CommandText> texts = {
      {"",
       {"vodiduvor [--db URI] COMMAND [OPTIONS]",
        "0 success; 1 the user cancelled the manager, find or nearest found no city, or an expectation of a "
        "scenario script failed; 2 bad arguments, a bad file or script, or a database that cannot be used; 3 show: "
        "the city has no row in the table.",
        "Each command's --help describes it (or vodiduvor help COMMAND), and man vodiduvor describes them all. "
        "\"--\" ends the options: every word after it is an operand, also one that begins with \"-\"."}},
      {"manage",
       {"manage [--city-id N | --names COUNTRY PROVINCE CITY | -- COUNTRY PROVINCE CITY] [--source code|handbook] "
        "[--format json|csv|text]",
        "0 the user chose a city with OK and its record was printed; 1 the user cancelled; 2 bad arguments, "
        "no display, or a database that cannot be used.",
        "Without a city the manager opens on city 1. The window needs a display; run drives the same dialogs "
        "without one."}},
      {"show",
       {"show (--city-id N | --names COUNTRY PROVINCE CITY | -- COUNTRY PROVINCE CITY) [--source code|handbook] "
        "[--format json|csv|text]",
        "0 the record was printed; 2 bad arguments, no such city, a row that does not read, or a database that "
        "cannot be used; 3 the city has no row in the table (its record is printed, every value null).",
        "A value the city's row does not hold is null, where the host receives the record's default."}},
      {"find",
       {"find [--source code|handbook] [--format text|json|csv] [--] TEXT",
        "0 cities were found; 1 no city matches; 2 bad arguments or a database that cannot be used.",
        "Cities whose name, province or country contains TEXT, best match first: ID, then "
        "COUNTRY/PROVINCE/CITY. Letters match without regard to case or accents, and a Chinese name also by "
        "its pinyin (beijing, bei jing, beij) or its syllables' initials (bj)."}},
      {"nearest",
       {"nearest [-n N] [--source code|handbook] [--format text|json|csv] [--] LAT LON",
        "0 cities were found; 1 no city of the table has a place; 2 bad arguments (a point off the globe) or a "
        "database that cannot be used.",
        "The cities by great-circle distance from the point, nearest first: ID, the distance in km, "
        "COUNTRY/PROVINCE/CITY, latitude and longitude. A city's place is the WD and JD of its row in the "
        "table that --source chooses."}},
      {"list",
       {"list [--format text|json|csv] [--] [COUNTRY [PROVINCE]]",
        "0 the level was listed, also when it is empty; 2 bad arguments, no such country or province, or a "
        "database that cannot be used.",
        "Without a name the countries, with a country its provinces, with a country and a province its cities "
        "and the tables that hold a row for each: ID, then the name."}},
      {"compare",
       {"compare (--city-id N | --names COUNTRY PROVINCE CITY | -- COUNTRY PROVINCE CITY | --all) "
        "[--format text|json|csv]",
        "0 the comparison was printed (with --all also when no city is listed); 2 bad arguments, no such city, "
        "a row that does not read, or a database that cannot be used.",
        "Both tables' values with their units, marking values that differ and values a table lacks. --all "
        "lists every city whose two rows differ or that has a row in one table only."}},
      {"init",
       {"init [--sample | --catalogue FILE] [--format text|json|csv]",
        "0 the tables are ready (and the catalogue was imported); 2 a table cannot be created, the catalogue "
        "cannot be imported, or a database that cannot be used.",
        "A new default database is filled with the national catalogue on its first use; with --sample or "
        "--catalogue it gets that file instead."}},
      {"import",
       {"import [--source code|handbook] [--format text|json|csv] [--] FILE",
        "0 the file was imported (warnings may have been given); 2 a bad file or value, a stored row that does "
        "not read (nothing is imported then), or a database that cannot be used.",
        "One transaction for the whole file: a file with an error changes nothing. FILE - is standard input."}},
      {"import-design-days",
       {"import-design-days [--source code|handbook] [--names COUNTRY PROVINCE CITY] [--heating 99.6|99|code] "
        "[--cooling 0.4|1|2|code] [--format text|json] [--] FILE",
        "0 the station was imported; 2 a bad file or value, bad arguments, or a database that cannot be used "
        "(nothing is imported then).",
        "FILE is a design-day file (.ddy) or a weather file (.epw), of which only the header is read. The station "
        "is added or updated as import does it, in one transaction. code takes the design code's values: the "
        "summer dry and wet bulb at 50 unmet hours, interpolated between the 0.4 % and 1 % days, the winter "
        "air-conditioning temperature from the 99.6 % and the heating temperature from the 99 % day; a percentile "
        "takes that day's values as they stand."}},
      {"design-conditions",
       {"design-conditions [--format text|json] [--store [--names COUNTRY PROVINCE CITY] [--source code|handbook]] "
        "[--] FILE…",
        "0 the values were computed (and stored); 2 a file that cannot be read or is not a weather file, files of "
        "different stations, a value no station has, bad arguments, or a database that cannot be used (nothing is "
        "stored then).",
        "Each FILE is one year of a station's hourly records (.epw, the format of the Chinese standard weather data "
        "too); several make several years. Each column is computed by the design code's definition: the heating "
        "temperature is the daily mean not exceeded on 5 days a year on average, the winter air-conditioning "
        "temperature on 1 day, the winter ventilation temperature and humidity the coldest month's means, the "
        "summer dry and wet bulbs those exceeded in 50 hours a year, the summer ventilation values the hottest "
        "month's means at 14:00, the summer daily mean that exceeded on 5 days, pressures and wind speeds the means "
        "of the three coldest and the three hottest months. Missing hours (the format's codes 99.9, 999 and 999999) are "
        "skipped and counted. A single typical year gives milder winter values than the code's."}},
      {"export",
       {"export [--source code|handbook] [--format csv|json|text] [--bom]",
        "0 the table was written; 2 a row that does not read, or a database that cannot be used.",
        ""}},
      {"revert",
       {"revert (--city-id N | --names COUNTRY PROVINCE CITY | -- COUNTRY PROVINCE CITY) [--format text|json]",
        "0 the city's design-code row holds the code's values again; 2 bad arguments, no such city, a city that is "
        "not a station of the national design code, or a database that cannot be used (nothing is changed then).",
        "The city's row in the design-code table becomes its station's row of the shipped national catalogue "
        "(GB 50736-2012): the code's values, checked as every way in checks them, and no value where the code "
        "gives none; its provenance says the code's again."}},
      {"restore",
       {"restore [--format text|json|csv] [ID]",
        "0 the deletions were listed (also when there is none), or the one given was restored; 2 no deletion has "
        "that id, a name it holds is taken again, what it belongs to is gone (nothing is restored then), or a "
        "database that cannot be used.",
        "Without ID the deletions made in the manager that can be undone, the latest first: ID, the time of the "
        "deletion (UTC), what was deleted (city, province or country), its names and the cities it took. With ID "
        "that deletion is undone: every row it took comes back with its id, in one transaction."}},
      {"run",
       {"run [--keep-going] [--format text|json] [--] SCRIPT",
        "0 every expectation of the script held; 1 one did not (the script stopped there, unless --keep-going); 2 "
        "the script cannot be read, or a database that cannot be used.",
        ""}},
  };
  return texts;
}

// Help in the manner of CLI11's, with our synopsis as the usage line.
// Each option is shown as the synopsis writes it: "--names COUNTRY PROVINCE CITY", "TEXT".
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string) const override {
    const bool program = app->get_parent() == nullptr;
    return "Usage: " + std::string(program ? "" : "vodiduvor ") + CommandLine::Synopsis(program ? "" : app->get_name()) +
           "\n";
  }
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    return positional ? CommandLine::OptionText(*option) : CLI::Formatter::make_option_name(option, positional);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_positional() || option->get_items_expected_max() == 0) return "";
    return " " + option->get_type_name();
  }
};

// The footer of a command's help: its details, then its exit statuses.
std::string Footer(const std::string& command) {
  const std::string details = CommandLine::Details(command);
  return (details.empty() ? "" : details + "\n\n") + "Exit status: " + CommandLine::ExitStatusText(command);
}

// A whole number of the command line, read as strictly as a file's (records/StrictNumber.h), within
// what the option's value holds: the parser's own conversion would take "12abc" or cut a number
// too large to the largest it holds.
CLI::Validator WholeNumber(long long low, long long high) {
  return CLI::Validator(
      [low, high](std::string& word) -> std::string {
        long long value = 0;
        const char* begin = word.data();
        const char* end = begin + word.size();
        const auto [at, failure] = std::from_chars(begin + (word.starts_with("+") ? 1 : 0), end, value);
        if (word.empty() || failure != std::errc() || at != end)
          return failure == std::errc::result_out_of_range ? "\"" + word + "\" is too large"
                                                           : "\"" + word + "\" is not a whole number";
        if (value < low || value > high)
          return "\"" + word + "\" is not between " + std::to_string(low) + " and " + std::to_string(high);
        return "";
      },
      "", "");
}

// A number of the command line: the whole word, '.' as the decimal point, finite.
CLI::Validator Number() {
  return CLI::Validator(
      [](std::string& word) -> std::string {
        double value = 0.0;
        return ParseStrictDouble(word, value) ? "" : "\"" + word + "\" is not a number";
      },
      "", "");
}

// One of the words of choices, as the help lists them ("99.6|99|code").
CLI::Validator OneOf(std::vector<std::string> choices) {
  return CLI::Validator(
      [choices](std::string& word) -> std::string {
        if (std::find(choices.begin(), choices.end(), word) != choices.end()) return "";
        std::string list;
        for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + choice;
        return "\"" + word + "\" is not one of " + list;
      },
      "", "");
}

// The table a command works on, by its name or its number: code (or 0) the design-code table,
// handbook (or 1) the handbook table; the value becomes the number.
CLI::Validator SourceWords() {
  return CLI::Validator(
      [](std::string& word) -> std::string {
        std::string lower;
        for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "0" || lower == "code" || lower == "design-code") {
          word = "0";
          return "";
        }
        if (lower == "1" || lower == "handbook") {
          word = "1";
          return "";
        }
        return "\"" + word + "\" is not a table; give code (or 0) for the design-code table or handbook (or 1) for the "
               "handbook table";
      },
      "", "");
}

CLI::Option* AddSource(CLI::App& command, int& source, const std::string& help) {
  return command.add_option("--source", source, help)->transform(SourceWords())->type_name("code|handbook");
}

// --format with the formats in the order the synopsis gives them (the default first), and --json.
// formats: those the command prints, when not all three.
void AddFormat(CLI::App& command, FormatArguments& format, OutputFormat fallback, const std::string& help,
               std::vector<OutputFormat> formats = {OutputFormat::Text, OutputFormat::Json, OutputFormat::Csv}) {
  std::string names = OutputFormatName(fallback);
  for (OutputFormat other : formats)
    if (other != fallback) names += std::string("|") + OutputFormatName(other);
  format.formatOption =
      command.add_option("--format", format.format, help)
          ->check(CLI::Validator(
              [names, formats](std::string& word) -> std::string {
                const std::optional<OutputFormat> parsed = ParseOutputFormat(word);
                const bool offered = parsed && std::find(formats.begin(), formats.end(), *parsed) != formats.end();
                return offered ? "" : "\"" + word + "\" is not a format; give one of " + names;
              },
              "", ""))
          ->type_name(names);
  format.jsonOption = command.add_flag("--json", format.json, "the same as --format json");
  format.jsonOption->excludes(format.formatOption);
}

// The --format help of import's summary.
constexpr const char* kImportFormatHelp =
    "how to print what was stored: text (default: one line), json (an object with Table, Rows, Added, Updated, "
    "NewCities, Encoding and Warnings, the number of warnings on standard error) or csv (a header of those names, "
    "then one line)";

// The --format help of the commands that print a city's record.
constexpr const char* kRecordFormatHelp =
    "how to print the record: json (default: one object, keys the record's fields: JD and WD in signed radians, "
    "pressures in Pa, relative humidities as fractions, temperatures in °C, wind speeds in m/s, null where the "
    "catalogue holds no value), csv (a header of the same names, then one line) or text (a line per field with "
    "its unit)";

// what: the city's part in the command ("the city to show").
void AddCityOptions(CLI::App& command, CityArguments& city, const std::string& what) {
  city.cityIdOption = command.add_option("--city-id", city.cityId, what)
                          ->check(WholeNumber(std::numeric_limits<long>::min(), std::numeric_limits<long>::max()))
                          ->type_name("N");
  city.namesOption = command.add_option("--names", city.names, what + ", by its country, province and city names")
                         ->expected(3)
                         ->type_name("COUNTRY PROVINCE CITY");
  city.operandsOption = command.add_option("NAMES", city.operands,
                                           what + ", by its names given after --, where they may begin with -")
                            ->expected(3)
                            ->type_name("-- COUNTRY PROVINCE CITY");
  city.cityIdOption->excludes(city.namesOption)->excludes(city.operandsOption);
  city.namesOption->excludes(city.operandsOption);
}

}  // namespace

OutputFormat FormatArguments::Choice(OutputFormat fallback) const {
  if (json) return OutputFormat::Json;
  return ParseOutputFormat(format).value_or(fallback);
}

CityChoice CityArguments::Choice() const {
  CityChoice choice;
  if (*cityIdOption) choice.cityId = cityId;
  const std::vector<std::string>& given = *namesOption ? names : operands;
  if (given.size() == 3) choice.names = std::array<std::string, 3>{given[0], given[1], given[2]};
  choice.source = source;
  return choice;
}

std::string CommandLine::Synopsis(const std::string& command) {
  const auto found = CommandTexts().find(command);
  return found == CommandTexts().end() ? command : found->second.synopsis;
}

std::string CommandLine::ExitStatusText(const std::string& command) {
  const auto found = CommandTexts().find(command);
  return found == CommandTexts().end() ? "" : found->second.exitStatus;
}

std::string CommandLine::Details(const std::string& command) {
  const auto found = CommandTexts().find(command);
  return found == CommandTexts().end() ? "" : found->second.details;
}

std::string CommandLine::OptionText(const CLI::Option& option) {
  if (!option.get_positional()) {
    // A flag with a short name as --help lists it: "-V,--version".
    if (option.get_items_expected_max() == 0) return option.get_name(false, true);
    return option.get_name(false, false) + " " + option.get_type_name();
  }
  return option.get_type_name();  // "LAT LON", "FILE"
}

std::vector<const CLI::App*> CommandLine::Commands() const {
  std::vector<const CLI::App*> commands;
  for (const CLI::App* command : m_app.get_subcommands({})) commands.push_back(command);
  return commands;
}

CommandLine::CommandLine()
    : m_app("Outdoor design weather conditions of cities: the weather manager, and the catalogue's look-up, "
            "comparison, import and export.",
            "vodiduvor") {
  // The same options everywhere: "/path" is a file, also on Windows, where CLI11 would take it for
  // an option (/option); subcommands made after this take it over.
  m_app.allow_windows_style_options(false);
  m_app.formatter(std::make_shared<HelpFormatter>());
  m_app.set_version_flag("-V,--version", std::string("vodiduvor ") + VODiduvorVersion(), "print the version and exit");
  m_app.set_help_flag("-h,--help", "print this help and exit");
  m_app.require_subcommand(1);
  m_app.fallthrough();
  m_app.footer(Footer(""));

  databaseOption =
      m_app.add_option("--db", databaseUri,
                       "the database to use: sqlite:PATH, sqlite:PATH?mode=ro, sqlite::memory: or postgresql://… "
                       "(default: $VODIDUVOR_DB, else $XDG_DATA_HOME/vodiduvor/weather.db)")
          ->type_name("URI")
          ->check(CLI::Validator([](std::string& uri) { return DatabaseUriProblem(uri); }, "", "database URI"));

  manage = m_app.add_subcommand("manage", "open the weather manager in a window; on OK print the chosen city's "
                                          "record as JSON");
  manage->footer(Footer("manage"));
  AddCityOptions(*manage, manageCity, "the city to open the manager on");
  AddSource(*manage, manageCity.source,
            "the table the manager shows first: code (or 0) the design-code table (default), handbook (or 1) the "
            "handbook table");
  AddFormat(*manage, manageFormat, OutputFormat::Json, kRecordFormatHelp);

  show = m_app.add_subcommand("show", "print as JSON what the host receives when the user confirms a city at once");
  show->footer(Footer("show"));
  AddCityOptions(*show, showCity, "the city to show");
  AddSource(*show, showCity.source,
            "the table whose row is shown: code (or 0) the design-code table (default), handbook (or 1) the handbook "
            "table");
  AddFormat(*show, showFormat, OutputFormat::Json, kRecordFormatHelp);

  find = m_app.add_subcommand("find", "find cities by a part of their names");
  find->footer(Footer("find"));
  find->add_option("TEXT", findText, "the text the city's, its province's or its country's name contains")
      ->required()
      ->type_name("TEXT");
  findSourceOption = AddSource(*find, findSource,
                               "only the cities with a row in this table: code (or 0) the design-code table, "
                               "handbook (or 1) the handbook table (default: every city)");
  AddFormat(*find, findFormat, OutputFormat::Text,
            "how to print the cities: text (default: ID, then COUNTRY/PROVINCE/CITY), json (an array of objects "
            "with CId, CountryName, ProvinceName and CityName; [] when none matches) or csv (a header of those "
            "names, then a line per city)");

  nearest = m_app.add_subcommand("nearest", "find the cities nearest to a point");
  nearest->footer(Footer("nearest"));
  nearest
      ->add_option("POINT", nearestPoint,
                   "the point's latitude and longitude in signed degrees (north and east positive)")
      ->expected(2)
      ->required()
      ->check(Number())
      ->type_name("LAT LON");
  nearest->add_option("-n", nearestCount, "how many cities to print (default 5)")
      ->check(WholeNumber(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
      ->type_name("N");
  AddSource(*nearest, nearestSource,
            "the table whose rows place the cities: code (or 0) the design-code table (default), handbook (or 1) "
            "the handbook table");
  AddFormat(*nearest, nearestFormat, OutputFormat::Text,
            "how to print the cities: text (default: ID, distance, COUNTRY/PROVINCE/CITY, latitude and longitude), "
            "json (an array of objects with CId, CountryName, ProvinceName, CityName, LatitudeDeg and LongitudeDeg "
            "in signed degrees and DistanceKm in km; [] when none has a place) or csv (a header of those names, "
            "then a line per city)");

  list = m_app.add_subcommand("list", "list the catalogue one level at a time");
  list->footer(Footer("list"));
  // Two operands of one word each rather than one of up to two: CLI11 ends an operand that may
  // take none at "--".
  listCountryOption = list->add_option("COUNTRY", listCountry, "the country whose provinces are listed")
                          ->type_name("COUNTRY");
  list->add_option("PROVINCE", listProvince, "the province of COUNTRY whose cities are listed")
      ->type_name("PROVINCE")
      ->needs(listCountryOption);
  AddFormat(*list, listFormat, OutputFormat::Text,
            "how to print the level: text (default: ID, then the name), json (an array of objects with Id and Name, "
            "for cities also DesignCodeRow and HandbookRow, true or false) or csv (a header of those names, then a "
            "line per place)");

  compare = m_app.add_subcommand("compare", "show a city's rows of the two tables side by side");
  compare->footer(Footer("compare"));
  AddCityOptions(*compare, compareCity, "the city to compare");
  CLI::Option* all = compare->add_flag("--all", compareAll,
                                       "list every city whose two rows differ or that has a row in one table only");
  all->excludes(compareCity.cityIdOption)->excludes(compareCity.namesOption)->excludes(compareCity.operandsOption);
  AddFormat(*compare, compareFormat, OutputFormat::Text,
            "how to print the comparison: text (default: a line per column), json (an object with CId, the names, "
            "DesignCodeRow, HandbookRow and Columns: Column, Unit (the tables' unit: hPa, percent, °C, m/s, "
            "degrees, grade, factor), DesignCode, Handbook and Agreement; with --all an array of objects with CId, "
            "the names, DesignCodeRow, HandbookRow, Differs, MissingInDesignCode and MissingInHandbook) or csv (a "
            "header of the same names, then a line per column, or with --all per city)");

  init = m_app.add_subcommand("init", "create the tables");
  init->footer(Footer("init"));
  CLI::Option* sample =
      init->add_flag("--sample", loadSample, "also import the sample catalogue into the design-code table");
  init->add_option("--catalogue", catalogueFile, "also import this catalogue file into the design-code table")
      ->type_name("FILE")
      ->excludes(sample);

  AddFormat(*init, initFormat, OutputFormat::Text,
            "how to print what was done: text (default: a line for the tables and, with a catalogue, the import's "
            "line), json (an object with Database and, with a catalogue, the import's Table, Rows, Added, Updated, "
            "NewCities, Encoding and Warnings) or csv (a header of those names, then one line)");

  import = m_app.add_subcommand("import", "add or update cities from a CSV file");
  import->footer(Footer("import"));
  AddSource(*import, importSource,
            "the table to add to or update: code (or 0) the design-code table (default), handbook (or 1) the "
            "handbook table");
  import->add_option("FILE", importFile, "the CSV file to read, UTF-8 or GB18030; - for standard input")
      ->required()
      ->type_name("FILE");

  AddFormat(*import, importFormat, OutputFormat::Text, kImportFormatHelp);

  importDesignDays = m_app.add_subcommand(
      "import-design-days", "add or update a station from its design-day (.ddy) or weather (.epw) file");
  importDesignDays->footer(Footer("import-design-days"));
  AddSource(*importDesignDays, designDays.source,
            "the table to add to or update: code (or 0) the design-code table (default), handbook (or 1) the "
            "handbook table");
  importDesignDays->add_option("--names", designDays.names, "the station's country, province and city names, "
                                                            "instead of those of the file's location")
      ->expected(3)
      ->type_name("COUNTRY PROVINCE CITY");
  importDesignDays
      ->add_option("--heating", designDays.heating,
                   "the winter values: code (default), or the heating design day 99.6 or 99 (percent) as it stands")
      ->check(OneOf({"99.6", "99", "code"}))
      ->type_name("99.6|99|code");
  importDesignDays
      ->add_option("--cooling", designDays.cooling,
                   "the summer values: code (default), or the cooling design day 0.4, 1 or 2 (percent) as it stands")
      ->check(OneOf({"0.4", "1", "2", "code"}))
      ->type_name("0.4|1|2|code");
  importDesignDays->add_option("FILE", designDays.file, "the .ddy or .epw file to read")->required()->type_name("FILE");
  AddFormat(*importDesignDays, designDaysFormat, OutputFormat::Text,
            "how to print what was stored: text (default: the import's line, the station, where the summer and "
            "winter values came from, the columns without a value) or json (one object: the import's Table, Rows, "
            "Added, Updated, NewCities, then CId, the names, LatitudeDeg and LongitudeDeg in signed degrees, Summer, "
            "Winter, Pressure and NoValue)",
            {OutputFormat::Text, OutputFormat::Json});

  designConditions = m_app.add_subcommand(
      "design-conditions", "compute the design code's values of a station from its hourly weather records (.epw)");
  designConditions->footer(Footer("design-conditions"));
  AddFormat(*designConditions, designConditionsFormat, OutputFormat::Text,
            "how to print the values: text (default: a line per column with its value in the tables' units, what it "
            "came from, and the hours used and missing) or json (one object; Columns has the columns' names as keys)",
            {OutputFormat::Text, OutputFormat::Json});
  CLI::Option* store = designConditions->add_flag(
      "--store", designConditionsOptions.store,
      "store the values: a new city, or the city's row updated with the columns the records give");
  designConditions
      ->add_option("--names", designConditionsOptions.names,
                   "the station's country, province and city names to store it under, instead of those of the "
                   "file's location")
      ->expected(3)
      ->type_name("COUNTRY PROVINCE CITY")
      ->needs(store);
  AddSource(*designConditions, designConditionsOptions.source,
            "the table --store writes: code (or 0) the design-code table (default), handbook (or 1) the handbook "
            "table")
      ->needs(store);
  designConditions
      ->add_option("FILE", designConditionsOptions.files, "the station's weather files, one year each")
      ->required()
      ->type_name("FILE…");

  exportCommand = m_app.add_subcommand("export", "write every city with a row in a table as CSV");
  exportCommand->footer(Footer("export"));
  AddSource(*exportCommand, exportSource,
            "the table to write out: code (or 0) the design-code table (default), handbook (or 1) the handbook "
            "table");
  AddFormat(*exportCommand, exportFormat, OutputFormat::Csv,
            "how to write the rows: csv (default: the header Country,Province,City,DistrictCode, then the other "
            "weather columns, values in the tables' units: pressures in hPa, relative humidities in percent, "
            "temperatures in °C, wind speeds in m/s, JD and WD in signed degrees; an empty cell where the row holds "
            "no value), json (an array of objects with the same keys and units, null where the row holds no value) "
            "or text (the same as csv with tabs between the cells)");
  exportCommand->add_flag("--bom", exportBom,
                          "begin with a UTF-8 byte-order mark, for spreadsheets that need one (csv and text only)");

  revert = m_app.add_subcommand("revert", "give a station of the national design code its code values back");
  revert->footer(Footer("revert"));
  AddCityOptions(*revert, revertCity, "the city whose design-code row gets the code's values back");
  AddFormat(*revert, revertFormat, OutputFormat::Text,
            "how to print what was done: text (default: one line) or json (an object with CId and Message)",
            {OutputFormat::Text, OutputFormat::Json});

  restore = m_app.add_subcommand("restore", "list the deletions that can be undone, or undo one");
  restore->footer(Footer("restore"));
  restoreIdOption = restore->add_option("ID", restoreId, "the deletion to undo, as the list gives it")
                        ->check(WholeNumber(std::numeric_limits<long>::min(), std::numeric_limits<long>::max()))
                        ->type_name("ID");
  AddFormat(*restore, restoreFormat, OutputFormat::Text,
            "how to print the list: text (default: ID, when, what, its name and how many cities), json (an array of "
            "objects with ID, DeletedAt, Kind, Label and Cities) or csv (a header of those names, then a line per "
            "deletion)");

  run = m_app.add_subcommand("run", "run a scenario script without a display");
  run->footer(Footer("run"));
  run->add_option("SCRIPT", script, "the scenario script to run")->required()->type_name("SCRIPT");
  AddFormat(*run, runFormat, OutputFormat::Text,
            "how to print the transcript: text (default: a line per dialog, message box and result) or json (an "
            "object with Script, Transcript, its lines, and Held, whether every expectation held)",
            {OutputFormat::Text, OutputFormat::Json});
  run->add_flag("--keep-going", keepGoing,
                "go on after a line that fails (an expectation that does not hold, an action on something not there) "
                "instead of stopping there");
}

}  // namespace host
