#pragma once
// Connection URIs: "sqlite:PATH" (optionally ending in "?mode=ro"), "sqlite::memory:",
// "postgresql://…" or "postgres://…". A value without a scheme is taken as a SQLite file path.
//
// PostgreSQL URIs are libpq's, with one parameter of this store's own: statement_timeout=SECONDS,
// how long one exchange with the server may take (0: no limit). libpq's connect_timeout bounds
// the connection. Either, when the URI does not give it, has its default below.

#include <string>
#include <string_view>
#include <vector>

namespace Ostrel {

struct ConnectionUri {
  enum class Scheme { Invalid, SQLiteFile, SQLiteMemory, PostgreSQL };

  static constexpr int kDefaultConnectTimeoutSeconds = 10;
  static constexpr int kDefaultStatementTimeoutSeconds = 30;

  Scheme scheme = Scheme::Invalid;
  std::string path;          // SQLite file path
  bool readOnly = false;     // SQLite "?mode=ro"
  std::string postgresUri;   // the URI for libpq: as given, without statement_timeout
  int statementTimeoutSeconds = kDefaultStatementTimeoutSeconds;  // PostgreSQL; 0: no limit
  std::string error;         // why the URI was refused, when scheme is Invalid
};

ConnectionUri ParseConnectionUri(std::string_view uri);

// The URI with any password replaced by "***"; safe to show and log.
std::string RedactUri(std::string_view uri);

// The secrets a URI carries (the password, as written and percent-decoded), so that error texts
// can be scrubbed of them.
std::vector<std::string> SecretsOfUri(std::string_view uri);

// Replaces every occurrence of each secret in text by "***".
std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace Ostrel
