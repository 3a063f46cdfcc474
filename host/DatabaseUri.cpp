#include "host/DatabaseUri.h"

#include <cctype>

#include "ostrel/ConnectionUri.h"

namespace host {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
  }
  return true;
}

constexpr const char* kForms = "use sqlite:PATH, sqlite:PATH?mode=ro, sqlite::memory: or postgresql://…";

}  // namespace

std::string DatabaseUriProblem(std::string_view uri) {
  if (StartsWithNoCase(uri, "postgresql://") || StartsWithNoCase(uri, "postgres://")) return {};
  std::string shown = "\"";
  shown += Ostrel::RedactUri(uri);
  shown += '"';
  if (!StartsWithNoCase(uri, "sqlite:")) {
    if (uri.empty()) return std::string("the database URI is empty; ") + kForms;
    const bool hasScheme = uri.find("://") != std::string_view::npos;
    return shown + " is not a database URI; " + kForms +
           (hasScheme ? std::string() : " (for a file: sqlite:" + std::string(uri) + ")");
  }
  std::string_view path = uri.substr(7);
  if (path == ":memory:") return {};
  if (path.ends_with("?mode=ro")) path.remove_suffix(8);
  if (path.empty()) return shown + " names no file; " + kForms;
  if (path.find('?') != std::string_view::npos)
    return shown + ": a SQLite URI takes no query other than ?mode=ro at its end";
  return {};
}

}  // namespace host
