// OpenPostgreSQL for ostrel: the PostgreSQL engine is a library of its own (libpq and the security
// libraries it needs are large to load), loaded on the first postgresql:// connection, so that
// programs on SQLite never load it.
#include "os/Library.h"
#include "ostrel/detail/Backend.h"

#ifndef VDV_POSTGRESQL_ENGINE_FILE
#ifdef _WIN32
#define VDV_POSTGRESQL_ENGINE_FILE "vodiduvor-ostrelpq.dll"
#else
#define VDV_POSTGRESQL_ENGINE_FILE "libvodiduvor-ostrelpq.so.0.2"
#endif
#endif
// What to do when the engine cannot be loaded: on Linux install the Debian package that holds it;
// on Windows the engine is installed with the module and needs the libpq.dll the user provides.
#ifndef VDV_POSTGRESQL_ENGINE_PACKAGE
#define VDV_POSTGRESQL_ENGINE_PACKAGE "libvodiduvor-ostrelpq0.2"
#endif
#ifdef _WIN32
#define VDV_POSTGRESQL_ENGINE_ADVICE                                                                     \
  "it needs PostgreSQL's 64-bit client library libpq.dll (with the DLLs that come with it) beside the " \
  "program or on PATH"
#else
#define VDV_POSTGRESQL_ENGINE_ADVICE "install the package " VDV_POSTGRESQL_ENGINE_PACKAGE
#endif

namespace Ostrel::detail {
namespace {

// The two libraries are built together from one Backend.h, so OpenOptions is the same on both sides.
using OpenFunction = Connection* (*)(const ConnectionUri* uri, const OpenOptions* options, std::string* error);

struct LoadedEngine {
  OpenFunction open = nullptr;
  std::string failure;
};

// The library beside this one, else wherever the loader's search path finds it. It stays loaded
// for the rest of the process.
LoadedEngine LoadEngine() {
  LoadedEngine engine;
  std::string reason;
  void* library =
      VdvOs::OpenLibraryBeside(reinterpret_cast<const void*>(&OpenPostgreSQL), VDV_POSTGRESQL_ENGINE_FILE, reason);
  if (library == nullptr) {
    // The library, or libpq, is missing.
    engine.failure = std::string("the PostgreSQL engine ") + VDV_POSTGRESQL_ENGINE_FILE + " cannot be loaded: " + reason +
                     "; " + VDV_POSTGRESQL_ENGINE_ADVICE;
    return engine;
  }
  engine.open = reinterpret_cast<OpenFunction>(VdvOs::FindSymbol(library, "OstrelOpenPostgreSQL"));
  if (engine.open == nullptr) engine.failure = std::string("the PostgreSQL engine ") + VDV_POSTGRESQL_ENGINE_FILE + " lacks its entry";
  return engine;
}

}  // namespace

std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& uri, const OpenOptions& options, std::string& error) {
  static const LoadedEngine engine = LoadEngine();
  if (engine.open == nullptr) {
    error = engine.failure;
    return nullptr;
  }
  return std::unique_ptr<Connection>(engine.open(&uri, &options, &error));
}

}  // namespace Ostrel::detail
