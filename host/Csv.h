#pragma once
// The records' CSV reader and writer (records/Csv.h), under the host's names.

#include "records/Csv.h"

namespace host {

using Quelmor::CsvError;
using Quelmor::CsvField;
using Quelmor::CsvLine;
using Quelmor::CsvRecord;
using Quelmor::ParseCsv;

}  // namespace host
