#pragma once
// What a connection reports of the database's schema: its tables and indexes.

#include <string>

namespace Ostrel {

struct SchemaObject {
  enum class Kind { Table, Index };
  Kind kind = Kind::Table;
  std::string name;   // folded to lower case
  std::string table;  // the table of an index, folded to lower case; a table's own name
};

}  // namespace Ostrel
