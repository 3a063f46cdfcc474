#include "os/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace VdvOs {

bool IsMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

}  // namespace VdvOs
