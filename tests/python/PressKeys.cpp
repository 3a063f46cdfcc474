// vdv_press_keys DISPLAY PID TITLE KEY...: waits for the window of process PID titled TITLE on the
// X display and presses the keys there (Return, Escape, Tab, Down), one test at a time on that
// display. For tests that are not written in C++ (the Python package's). Status 0 when pressed, 1
// when the window did not appear, 2 for a usage error or a display that cannot be used.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/XTestKeys.h"

int main(int argc, char** argv) {
  using Key = hosttest::XTestKeys::Key;
  const std::map<std::string, Key> names = {
      {"Return", Key::Return}, {"Escape", Key::Escape}, {"Tab", Key::Tab}, {"Down", Key::Down}};
  if (argc < 5) {
    std::fprintf(stderr, "usage: vdv_press_keys DISPLAY PID TITLE KEY...\n");
    return 2;
  }
  std::vector<Key> keys;
  for (int k = 4; k < argc; ++k) {
    const auto key = names.find(argv[k]);
    if (key == names.end()) {
      std::fprintf(stderr, "vdv_press_keys: no key %s\n", argv[k]);
      return 2;
    }
    keys.push_back(key->second);
  }
  std::string error;
  const std::unique_ptr<hosttest::XTestKeys> display = hosttest::XTestKeys::Open(argv[1], &error);
  if (!display) {
    std::fprintf(stderr, "vdv_press_keys: %s\n", error.c_str());
    return 2;
  }
  // The input focus is the display's: the same lock as the C++ tests that send keys.
  const int lock = open(("/tmp/vodiduvor-display" + std::string(argv[1]) + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
  if (lock >= 0) flock(lock, LOCK_EX);
  const bool pressed = display->PressKeysInWindow(std::atoi(argv[2]), argv[3], keys, 20000);
  if (lock >= 0) close(lock);
  return pressed ? 0 : 1;
}
