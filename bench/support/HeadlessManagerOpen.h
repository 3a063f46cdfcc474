#pragma once
// One open of the weather manager through the host's entry point with the headless backend, for
// the benchmarks that time the open: the scripted user closes the manager as soon as the dialog's
// loop runs.

namespace vdvbench {

// Seconds the entry point took to open the manager on cityId and close it. A manager that did not
// open and close cleanly prints so, with the program's name, and ends the process: the figure
// would time something else.
double OpenManagerHeadless(long cityId);

}  // namespace vdvbench
