#pragma once
// The time the catalogue records with a change or a deletion: UTC, ISO 8601 to the second
// ("2027-01-03T12:34:56Z"), so that texts of two machines compare and sort alike.

#include "afx/afxstr.h"
#include "records/Export.h"

namespace Quelmor {

VODIDUVOR_API CString UtcNowText();

}  // namespace Quelmor
