#pragma once
// The module's shared connection, opened before anything reads it, so that a database that
// cannot be used (a corrupt, locked or unreadable file, a server that does not answer) is said as
// such instead of reading as an empty catalogue.

#include "afx/afxstr.h"

// Opens the connection CQVDBGlobalSetting chooses (a no-op when it is open). False with one line
// in reason ("cannot use the database URI: why") when it cannot be opened.
bool OpenSharedCatalogue(CString& reason);
