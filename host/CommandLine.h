#pragma once
// The vodiduvor command line in one place: every command with its synopsis, its options, their
// help texts and its exit statuses. The --help texts come from here, and so do the man page
// (ManPage.h) and the shell completion (Completion.h); docs/host.md is checked against it.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/DesignConditionsCommand.h"
#include "host/DesignDayCommand.h"
#include "host/OutputFormat.h"

namespace host {

// The city options of manage, show and compare: --city-id N, --names COUNTRY PROVINCE CITY, or
// the three names as operands (after "--", so that a name may begin with "-").
struct CityArguments {
  long cityId = 0;
  std::vector<std::string> names;
  std::vector<std::string> operands;
  int source = 0;
  CLI::Option* cityIdOption = nullptr;
  CLI::Option* namesOption = nullptr;
  CLI::Option* operandsOption = nullptr;

  CityChoice Choice() const;
  bool Given() const { return *cityIdOption || *namesOption || *operandsOption; }
};

// --format text|json|csv of a command that prints an answer, and the older --json, which is
// --format json.
struct FormatArguments {
  std::string format;  // empty: not given
  bool json = false;
  CLI::Option* formatOption = nullptr;
  CLI::Option* jsonOption = nullptr;

  OutputFormat Choice(OutputFormat fallback) const;
};

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  CLI::App& App() { return m_app; }
  const CLI::App& App() const { return m_app; }

  // The commands, in the order --help lists them.
  std::vector<const CLI::App*> Commands() const;
  // "show (--city-id N | …) [--source 0|1]" for a command; for "" the program's
  // "vodiduvor [--db URI] COMMAND [OPTIONS]".
  static std::string Synopsis(const std::string& command);
  // An option as the help and the man page show it: "--names COUNTRY PROVINCE CITY", "--json",
  // "TEXT", "LAT LON".
  static std::string OptionText(const CLI::Option& option);
  // "Exit status: …" of a command, or of the program for "".
  static std::string ExitStatusText(const std::string& command);
  // What a command's options do together, beyond each one's help ("" when nothing).
  static std::string Details(const std::string& command);

  // The values the parse fills.
  std::string databaseUri;
  CLI::Option* databaseOption = nullptr;

  CLI::App* manage = nullptr;
  CityArguments manageCity;
  FormatArguments manageFormat;
  CLI::App* show = nullptr;
  CityArguments showCity;
  FormatArguments showFormat;

  CLI::App* find = nullptr;
  std::string findText;
  int findSource = 0;
  CLI::Option* findSourceOption = nullptr;
  FormatArguments findFormat;

  CLI::App* nearest = nullptr;
  std::vector<double> nearestPoint;  // latitude, longitude in degrees
  int nearestCount = 5;
  int nearestSource = 0;
  FormatArguments nearestFormat;

  CLI::App* list = nullptr;
  std::string listCountry;  // empty: the countries are listed
  std::string listProvince;  // empty: the provinces of listCountry are listed
  CLI::Option* listCountryOption = nullptr;
  FormatArguments listFormat;

  CLI::App* compare = nullptr;
  CityArguments compareCity;
  bool compareAll = false;
  FormatArguments compareFormat;

  CLI::App* init = nullptr;
  bool loadSample = false;
  std::string catalogueFile;  // empty: none
  FormatArguments initFormat;

  CLI::App* import = nullptr;
  int importSource = 0;
  std::string importFile;
  FormatArguments importFormat;

  CLI::App* importDesignDays = nullptr;
  DesignDayCommandOptions designDays;
  FormatArguments designDaysFormat;

  CLI::App* designConditions = nullptr;
  DesignConditionsCommandOptions designConditionsOptions;
  FormatArguments designConditionsFormat;

  CLI::App* exportCommand = nullptr;
  int exportSource = 0;
  bool exportBom = false;
  FormatArguments exportFormat;

  CLI::App* run = nullptr;
  std::string script;
  FormatArguments runFormat;
  bool keepGoing = false;  // run: go on after a failure, as before the stop became the default

  CLI::App* revert = nullptr;
  CityArguments revertCity;
  FormatArguments revertFormat;

  CLI::App* restore = nullptr;
  long restoreId = 0;
  CLI::Option* restoreIdOption = nullptr;
  FormatArguments restoreFormat;

 private:
  CLI::App m_app;
};

}  // namespace host
