#pragma once
// The module's shared connection, opened before anything reads it, so that a database that
// cannot be used (a corrupt, locked or unreadable file, a server that does not answer) is said as
// such instead of reading as an empty catalogue.

#include "afx/afxstr.h"

// Opens the connection CQVDBGlobalSetting chooses (a no-op when it is open). False with one line
// in reason ("cannot use the database URI: why", the engine's English, for standard error and
// programs) and, when given, the same for the person at the screen in the module's Chinese in
// reasonForPeople.
bool OpenSharedCatalogue(CString& reason, CString* reasonForPeople = nullptr);
