#include "records/UtcTime.h"

#include <ctime>

namespace Quelmor {

CString UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (gmtime_r(&now, &parts) == nullptr) return CString();
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) return CString();
  return CString(text);
}

}  // namespace Quelmor
