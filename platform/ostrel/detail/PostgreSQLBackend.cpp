// PostgreSQL engine of the record store.

#include "ostrel/detail/Backend.h"

namespace Ostrel::detail {

std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& /*uri*/, int /*busyTimeoutMilliseconds*/,
                                           std::string& error) {
  error = "PostgreSQL connections are not available yet in this build";
  return nullptr;
}

}  // namespace Ostrel::detail
