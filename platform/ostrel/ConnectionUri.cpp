#include "ostrel/ConnectionUri.h"

#include <cctype>

namespace Ostrel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

bool IsPostgresScheme(std::string_view uri) {
  return StartsWithNoCase(uri, "postgresql://") || StartsWithNoCase(uri, "postgres://");
}

// "word:" at the start, as a scheme is written (letters, then letters, digits, '+', '-', '.'):
// a plain file path has none (a path holding a colon is given as sqlite:PATH).
bool HasSchemeLikePrefix(std::string_view uri) {
  std::size_t i = 0;
  while (i < uri.size() && (std::isalnum(static_cast<unsigned char>(uri[i])) || uri[i] == '+' || uri[i] == '-' ||
                            uri[i] == '.')) {
    ++i;
  }
  // A drive letter begins a Windows path (C:\data\weather.db, C:/data), not a scheme.
  if (i == 1 && i + 1 < uri.size() && (uri[i + 1] == '\\' || uri[i + 1] == '/')) return false;
  return i > 0 && i < uri.size() && uri[i] == ':' && std::isalpha(static_cast<unsigned char>(uri[0]));
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexDigit(text[i + 1]);
      int lo = HexDigit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Position and length of the password in "scheme://user:password@host…", if any.
bool FindUserInfoPassword(std::string_view uri, std::size_t& begin, std::size_t& length) {
  std::size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return false;
  std::size_t authority = scheme + 3;
  std::size_t end = uri.find_first_of("/?#", authority);
  if (end == std::string_view::npos) end = uri.size();
  std::size_t at = uri.rfind('@', end);
  if (at == std::string_view::npos || at < authority) return false;
  std::size_t colon = uri.find(':', authority);
  if (colon == std::string_view::npos || colon > at) return false;
  begin = colon + 1;
  length = at - begin;
  return true;
}

// Values of "password=" parameters (query string or key=value form).
std::vector<std::pair<std::size_t, std::size_t>> FindPasswordParameters(std::string_view uri) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  const std::string_view key = "password=";
  std::size_t pos = 0;
  while ((pos = uri.find(key, pos)) != std::string_view::npos) {
    bool atBoundary = pos == 0 || uri[pos - 1] == '?' || uri[pos - 1] == '&' || uri[pos - 1] == ' ';
    std::size_t begin = pos + key.size();
    std::size_t end = uri.find_first_of("& ", begin);
    if (end == std::string_view::npos) end = uri.size();
    if (atBoundary && end > begin) found.emplace_back(begin, end - begin);
    pos = begin;
  }
  return found;
}

// Takes "statement_timeout=N" out of the URI's query string; false (with error) when N is not a
// whole number of seconds.
bool TakeStatementTimeout(std::string& uri, int& seconds, std::string& error) {
  const std::size_t query = uri.find('?');
  if (query == std::string::npos) return true;
  const std::string_view key = "statement_timeout=";
  std::string kept;
  std::size_t pos = query + 1;
  while (pos <= uri.size()) {
    std::size_t end = uri.find('&', pos);
    if (end == std::string::npos) end = uri.size();
    const std::string_view parameter = std::string_view(uri).substr(pos, end - pos);
    if (parameter.starts_with(key)) {
      const std::string_view value = parameter.substr(key.size());
      bool digits = !value.empty() && value.size() <= 6;
      int parsed = 0;
      for (char ch : value) {
        if (ch < '0' || ch > '9') digits = false;
        else parsed = parsed * 10 + (ch - '0');
      }
      if (!digits) {
        error = "statement_timeout must be a whole number of seconds (0: no limit), not \"" + std::string(value) +
                "\"";
        return false;
      }
      seconds = parsed;
    } else if (!parameter.empty()) {
      if (!kept.empty()) kept += '&';
      kept += parameter;
    }
    pos = end + 1;
  }
  uri.erase(query);
  if (!kept.empty()) uri += "?" + kept;
  return true;
}

}  // namespace

ConnectionUri ParseConnectionUri(std::string_view uri) {
  ConnectionUri result;
  if (uri.empty()) {
    result.error = "no database connection was given";
    return result;
  }
  if (IsPostgresScheme(uri)) {
    std::string forLibpq(uri);
    // libpq takes a URI only with its scheme in lower case; any other text is key=value pairs.
    const std::size_t schemeEnd = forLibpq.find("://");
    for (std::size_t i = 0; i < schemeEnd; ++i)
      forLibpq[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(forLibpq[i])));
    if (!TakeStatementTimeout(forLibpq, result.statementTimeoutSeconds, result.error)) return result;
    result.scheme = ConnectionUri::Scheme::PostgreSQL;
    result.postgresUri = std::move(forLibpq);
    return result;
  }
  std::string_view rest = uri;
  if (StartsWithNoCase(uri, "sqlite:")) {
    rest = uri.substr(7);
    if (rest == ":memory:") {
      result.scheme = ConnectionUri::Scheme::SQLiteMemory;
      return result;
    }
    if (rest.starts_with("//")) rest.remove_prefix(2);  // sqlite:///abs/path
  } else if (uri.find("://") != std::string_view::npos || HasSchemeLikePrefix(uri)) {
    // A misspelt scheme ("sqllite:w.db") would otherwise name a new, empty file.
    result.error = "unsupported connection scheme in \"" + RedactUri(uri) +
                   "\" (use sqlite:PATH, sqlite::memory: or postgresql://…)";
    return result;
  }
  if (rest.ends_with("?mode=ro")) {
    result.readOnly = true;
    rest.remove_suffix(8);
  } else if (rest.ends_with("?mode=rw")) {
    rest.remove_suffix(8);
  }
  if (rest.empty()) {
    result.error = "the SQLite connection \"" + std::string(uri) + "\" names no file";
    return result;
  }
  result.scheme = ConnectionUri::Scheme::SQLiteFile;
  result.path = std::string(rest);
  return result;
}

std::string RedactUri(std::string_view uri) {
  std::string out(uri);
  // Replace from the back so that earlier positions stay valid.
  auto params = FindPasswordParameters(out);
  for (auto it = params.rbegin(); it != params.rend(); ++it) out.replace(it->first, it->second, "***");
  std::size_t begin = 0, length = 0;
  if (FindUserInfoPassword(out, begin, length)) out.replace(begin, length, "***");
  return out;
}

std::vector<std::string> SecretsOfUri(std::string_view uri) {
  std::vector<std::string> secrets;
  auto add = [&](std::string_view raw) {
    if (raw.empty()) return;
    secrets.emplace_back(raw);
    std::string decoded = PercentDecode(raw);
    if (decoded != raw) secrets.push_back(std::move(decoded));
  };
  std::size_t begin = 0, length = 0;
  if (FindUserInfoPassword(uri, begin, length)) add(uri.substr(begin, length));
  for (auto [b, l] : FindPasswordParameters(uri)) add(uri.substr(b, l));
  return secrets;
}

std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    std::size_t pos = 0;
    while ((pos = text.find(secret, pos)) != std::string::npos) {
      text.replace(pos, secret.size(), "***");
      pos += 3;
    }
  }
  return text;
}

}  // namespace Ostrel
