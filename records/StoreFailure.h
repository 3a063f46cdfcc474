#pragma once
// A failure of the record store as a message box tells it: what was not done, in the module's
// words, and on a line of its own why, in the user's terms (the connection to the server lost, a
// full disk, a store this user may not write, a lock another program holds), followed by the
// engine's own words, which name the server, the file or the user.
//
//   AfxMessageBox(Quelmor::StoreFailureMessage("操作数据库时出错！", db->LastErrorText()), MB_ICONERROR);
//   // 操作数据库时出错！
//   // 原因：与数据库服务器的连接已断开（the connection to the PostgreSQL server at db:5432 was closed: …）

#include "afx/afxstr.h"
#include "records/Export.h"

namespace Quelmor {

// The reason's line, without the line break before it: "原因：…（engine's words）"; the statement
// the engine names is left out (the words before it say what failed). Empty for an empty reason.
VODIDUVOR_API CString StoreFailureReason(const CString& engineText);
// what, then the reason's line (none when engineText is empty).
VODIDUVOR_API CString StoreFailureMessage(const char* what, const CString& engineText);

// A lost connection fails every use of the store after it, in every dialog, until it is made
// again: it is told once. MarkStoreFailureTold(reason) says that a failure was told and whether it
// was news: false when it is the one told last on the same connection (after a loss, operations
// say "the database is not open: " and the loss). StoreReadAgain() after a read that worked: the
// next failure is news.
VODIDUVOR_API bool MarkStoreFailureTold(const CString& engineText);
VODIDUVOR_API void StoreReadAgain();

}  // namespace Quelmor
