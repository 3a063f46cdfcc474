#include "records/NewCatalogue.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "os/File.h"
#include "os/ModuleFile.h"
#include "records/CatalogueImport.h"
#include "records/WeatherProvenance.h"

namespace Quelmor {

std::string FindShippedCatalogue(const char* fileName) {
  const std::string module = VdvOs::ModuleFolderOf(reinterpret_cast<const void*>(&FindShippedCatalogue));
  if (module.empty()) return {};
  // <prefix>/lib/libVODiduvor.so, <prefix>/lib/<multiarch>/libVODiduvor.so or
  // <prefix>\bin\VODiduvor.dll: share/vodiduvor beside the module's folder or its parent's.
  // Else in the module's own folder: a Windows program keeps the DLLs beside its .exe, and the
  // catalogues in share\vodiduvor there.
  std::error_code ec;
  const std::filesystem::path own = VdvOs::PathFromUtf8(module);
  std::filesystem::path folder = own;
  for (int up = 0; up < 2 && !folder.empty(); ++up, folder = folder.parent_path()) {
    const std::filesystem::path candidate = folder.parent_path() / "share" / "vodiduvor" / fileName;
    if (std::filesystem::is_regular_file(candidate, ec)) return VdvOs::Utf8FromPath(candidate);
  }
  const std::filesystem::path beside = own / "share" / "vodiduvor" / fileName;
  if (!own.empty() && std::filesystem::is_regular_file(beside, ec)) return VdvOs::Utf8FromPath(beside);
  return {};
}

bool FillNewCatalogue(Ostrel::CADODatabase& db, const CString& storeName, CString& notice, CString& error) {
  const std::string path = FindShippedCatalogue(kNationalCatalogueFile);
  if (path.empty()) {
    error.Format("the national catalogue %s is not installed beside the module (share/vodiduvor)", kNationalCatalogueFile);
    return false;
  }
  std::ifstream in(VdvOs::PathFromUtf8(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || in.bad()) {
    error.Format("cannot read %s", path.c_str());
    return false;
  }
  CatalogueText catalogue;
  std::string reason;
  if (!ReadCatalogueText(bytes.str(), catalogue, reason)) {
    error.Format("%s, %s", path.c_str(), reason.c_str());
    return false;
  }
  CatalogueImportCounts counts;
  if (!ImportWeatherRows(db, catalogue.rows, 0, counts, reason)) {
    error.Format("%s, %s", path.c_str(), reason.c_str());
    return false;
  }
  // Where each row comes from, in the same transaction: a catalogue without it would say nothing
  // of its source.
  int recorded = 0;
  if (!RecordCodeProvenance(db, recorded, reason)) {
    error.Format("%s: the provenance of its rows: %s", path.c_str(), reason.c_str());
    return false;
  }
  notice.Format("the new database %s holds the %d stations of the national design code in its design-code table (%s)",
                storeName, counts.rowsAdded, path.c_str());
  return true;
}

void UpgradeOlderCatalogue(Ostrel::CADODatabase& db) {
  int recorded = 0;
  std::string error;
  RecordCodeProvenance(db, recorded, error);
}

}  // namespace Quelmor
