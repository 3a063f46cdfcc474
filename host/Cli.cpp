#include "host/Cli.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "entry/ModuleVersion.h"
#include "host/Commands.h"
#include "host/DesignDayCommand.h"
#include "host/ExitStatus.h"

namespace host {
namespace {

struct CityOptions {
  long cityId = 0;
  std::vector<std::string> names;
  int source = 0;
  CLI::Option* cityIdOption = nullptr;
  CLI::Option* namesOption = nullptr;
};

void AddCityOptions(CLI::App& command, CityOptions& options) {
  options.cityIdOption =
      command.add_option("--city-id", options.cityId, "id of the city to start on")
          ->type_name("N");
  options.namesOption =
      command.add_option("--names", options.names, "the city by its country, province and city names")
          ->expected(3)
          ->type_name("COUNTRY PROVINCE CITY");
  options.cityIdOption->excludes(options.namesOption);
  command
      .add_option("--source", options.source,
                  "data source: 0 the design-code table (default), 1 the handbook table")
      ->check(CLI::IsMember({0, 1}))
      ->type_name("0|1");
}

CityChoice ChoiceOf(const CityOptions& options) {
  CityChoice choice;
  if (*options.cityIdOption) choice.cityId = options.cityId;
  if (*options.namesOption)
    choice.names = std::array<std::string, 3>{options.names[0], options.names[1], options.names[2]};
  choice.source = options.source;
  return choice;
}

// CLI11's messages may span lines; the command reports one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Outdoor design weather conditions of cities: the weather manager, and the "
               "catalogue's import, export and look-up.",
               "vodiduvor"};
  app.set_version_flag("--version", std::string("vodiduvor ") + VODiduvorVersion(),
                       "print the version and exit");
  app.require_subcommand(1);
  app.fallthrough();

  std::string databaseUri;
  CLI::Option* databaseOption =
      app.add_option("--db", databaseUri,
                     "database: sqlite:PATH, sqlite::memory: or postgresql://… (default: "
                     "$VODIDUVOR_DB, else $XDG_DATA_HOME/vodiduvor/weather.db)")
          ->type_name("URI");

  CLI::App* manage = app.add_subcommand("manage", "open the weather manager; on OK print the "
                                                  "chosen city's record as JSON");
  CityOptions manageOptions;
  AddCityOptions(*manage, manageOptions);

  CLI::App* show = app.add_subcommand(
      "show", "print as JSON what the host receives when the user confirms this city at once");
  CityOptions showOptions;
  AddCityOptions(*show, showOptions);

  CLI::App* init = app.add_subcommand("init", "create the tables");
  bool loadSample = false;
  init->add_flag("--sample", loadSample, "also load the sample catalogue into the design-code table");

  CLI::App* import = app.add_subcommand("import", "add or update cities from a CSV file");
  int importSource = 0;
  std::string importFile;
  import->add_option("--source", importSource, "data source: 0 design code (default), 1 handbook")
      ->check(CLI::IsMember({0, 1}))
      ->type_name("0|1");
  import->add_option("FILE", importFile, "CSV file, UTF-8 or GBK")->required();

  CLI::App* exportCommand =
      app.add_subcommand("export", "write every city with a row in the table as CSV");
  int exportSource = 0;
  exportCommand
      ->add_option("--source", exportSource, "data source: 0 design code (default), 1 handbook")
      ->check(CLI::IsMember({0, 1}))
      ->type_name("0|1");

  CLI::App* designDays = app.add_subcommand(
      "import-design-days", "add or update a station from its design-day (.ddy) or weather (.epw) file");
  DesignDayCommandOptions designDayOptions;
  AddDesignDayOptions(*designDays, designDayOptions);

  CLI::App* run = app.add_subcommand("run", "run a scenario script without a display");
  std::string script;
  run->add_option("SCRIPT", script, "scenario script")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version
      app.exit(e, out, err);
      return kExitSuccess;
    }
    err << "vodiduvor: " << OneLine(e.what()) << " (see vodiduvor --help)\n";
    return kExitBadInput;
  }

  CommandContext context{std::nullopt, out, err};
  if (*databaseOption) context.databaseUri = databaseUri;

  if (*manage) return RunManage(context, ChoiceOf(manageOptions));
  if (*show) {
    const CityChoice choice = ChoiceOf(showOptions);
    if (!choice.cityId && !choice.names)
      return Fail(context, kExitBadInput, "show needs --city-id N or --names COUNTRY PROVINCE CITY");
    return RunShow(context, choice);
  }
  if (*init) return RunInit(context, loadSample);
  if (*import) return RunImport(context, importSource, importFile);
  if (*exportCommand) return RunExport(context, exportSource);
  if (*designDays) return RunImportDesignDays(context, designDayOptions);
  if (*run) return RunScenario(context, script);
  return Fail(context, kExitBadInput, "no command given (see vodiduvor --help)");
}

}  // namespace host
