#include "os/Thread.h"

#include <windows.h>

namespace VdvOs {
namespace {

// Set while the library is loaded, on the thread that loads it.
const DWORD g_loadingThread = GetCurrentThreadId();

}  // namespace

bool IsMainThread() { return GetCurrentThreadId() == g_loadingThread; }

}  // namespace VdvOs
