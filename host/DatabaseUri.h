#pragma once
// The database URIs that the command accepts from --db and $VODIDUVOR_DB: exactly the documented
// forms, so that a typing slip ("sqllite:x", a bare file name) is refused instead of becoming a
// new database file of that name.
//
//   sqlite:PATH   sqlite:PATH?mode=ro   sqlite::memory:   postgresql://…   postgres://…
//
// Schemes in any case, as URIs allow.

#include <string>
#include <string_view>

namespace host {

// Empty when uri has one of the forms; else why not, as one line (any password shown as ***).
std::string DatabaseUriProblem(std::string_view uri);

}  // namespace host
