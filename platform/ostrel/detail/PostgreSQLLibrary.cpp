// The entry of libvodiduvor-ostrelpq, the PostgreSQL engine, which ostrel loads with dlopen the
// first time a postgresql:// database is opened (detail/PostgreSQLLoader.cpp). Only this function
// is exported; the engine's own functions stay inside the library.
#include "ostrel/detail/Backend.h"

#ifdef _WIN32
#define VDV_ENGINE_ENTRY __declspec(dllexport)
#else
#define VDV_ENGINE_ENTRY __attribute__((visibility("default")))
#endif

// The connection is owned by the caller; null with the reason in *error.
extern "C" VDV_ENGINE_ENTRY Ostrel::detail::Connection* OstrelOpenPostgreSQL(
    const Ostrel::ConnectionUri* uri, const Ostrel::detail::OpenOptions* options, std::string* error) {
  return Ostrel::detail::OpenPostgreSQL(*uri, *options, *error).release();
}
