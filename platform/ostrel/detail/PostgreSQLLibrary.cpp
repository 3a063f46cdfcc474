// The entry of libvodiduvor-ostrelpq, the PostgreSQL engine, which ostrel loads with dlopen the
// first time a postgresql:// database is opened (detail/PostgreSQLLoader.cpp). Only this function
// is exported; the engine's own functions stay inside the library.
#include "ostrel/detail/Backend.h"

// The connection is owned by the caller; null with the reason in *error.
extern "C" __attribute__((visibility("default"))) Ostrel::detail::Connection* OstrelOpenPostgreSQL(
    const Ostrel::ConnectionUri* uri, const Ostrel::detail::OpenOptions* options, std::string* error) {
  return Ostrel::detail::OpenPostgreSQL(*uri, *options, *error).release();
}
