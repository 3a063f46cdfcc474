#pragma once
// Which thread the caller runs on, for the rule that windows open only on the program's main
// thread (the one that started it), where the window toolkits keep their loop and their clean-up
// at exit.

namespace VdvOs {

// True on the program's main thread. Linux: the thread whose id is the process id. Windows: the
// thread that loaded this library (a program's own start-up, as a host that links the module
// loads it).
bool IsMainThread();

}  // namespace VdvOs
