#pragma once
// The catalogues the module ships and the filling of a new default database.
//
// The files are installed beside the module: <prefix>/share/vodiduvor/ for a module in
// <prefix>/lib/ or <prefix>/lib/<multiarch>/ (the build tree has the same layout), or in
// <prefix>\bin\ on Windows; else share/vodiduvor/ in the module's own folder, as a Windows program
// that keeps the DLLs beside its .exe ships them. The first use of the default database
// (CQVDBGlobalSetting: the default file, none of the five tables in it) fills it with the national
// design code's stations, in the transaction that creates its tables.

#include <string>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "records/Export.h"

namespace Quelmor {

// The national design code's 294 stations, which a new default database is filled with.
inline constexpr const char* kNationalCatalogueFile = "design-code-stations.csv";
// Thirteen cities with a few values each, for tests and examples.
inline constexpr const char* kSampleCatalogueFile = "sample-cities.csv";

// The path of a shipped catalogue file; empty when it is not installed beside the module.
VODIDUVOR_API std::string FindShippedCatalogue(const char* fileName);

// Loads the national catalogue into the design-code table of db, which has just been created:
// the transaction is the caller's. notice says what was loaded into the store named storeName, in one
// line; false with error.
VODIDUVOR_API bool FillNewCatalogue(Ostrel::CADODatabase& db, const CString& storeName, CString& notice, CString& error);

// Gives the rows of an older catalogue that hold the national code's values their provenance
// (RecordCodeProvenance); what cannot be done is left undone, and the catalogue works as before.
VODIDUVOR_API void UpgradeOlderCatalogue(Ostrel::CADODatabase& db);

}  // namespace Quelmor
