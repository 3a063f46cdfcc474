#pragma once
// Exit statuses of the vodiduvor command.

namespace host {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitDeclined = 1,  // the user cancelled, or a scenario's expectation failed
  kExitNothingFound = 1,  // find or nearest found no city
  kExitBadInput = 2,  // bad arguments, a bad file or script, an unusable database
  kExitNoWeatherRow = 3,  // show: the city has no row in the table chosen
};

}  // namespace host
