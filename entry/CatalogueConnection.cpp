#include "entry/CatalogueConnection.h"

#include "vurorozod/QVDBGlobalSetting.h"

bool OpenSharedCatalogue(CString& reason) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  if (db->IsOpen()) return true;
  CString why = settings->GetLastErrorText();
  if (why.IsEmpty()) why = db->LastErrorText();
  // The server's messages may span lines (libpq's do); the reason is one line.
  why.TrimRight();
  why.Replace("\r\n", " ");
  why.Replace("\n", " ");
  const CString database = settings->GetConnectionDisplayText();
  reason = database.IsEmpty() ? why : "cannot use the database " + database + ": " + why;
  return false;
}
