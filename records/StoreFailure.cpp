#include "records/StoreFailure.h"

#include <string>

#include "ostrel/ADODatabase.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

const char* KindText(Ostrel::CADODatabase::Failure failure) {
  using Failure = Ostrel::CADODatabase::Failure;
  switch (failure) {
    case Failure::ConnectionLost: return "与数据库服务器的连接已断开";
    case Failure::CommitUnknown: return "提交时与数据库服务器的连接已断开，无法确定服务器是否已保存";
    case Failure::TimedOut: return "数据库服务器没有在限定的时间内应答，与数据库服务器的连接已断开";
    case Failure::CannotConnect: return "无法连接数据库服务器";
    case Failure::DiskFull: return "磁盘已满";
    case Failure::ReadOnly: return "数据库对当前用户是只读的";
    case Failure::Locked: return "另一个连接持有数据库的写入锁，等待超时";
    case Failure::Damaged: return "数据库文件已损坏";
    case Failure::DiskError: return "读写磁盘时出错";
    case Failure::None:
    case Failure::Other: break;
  }
  return "数据库报告了错误";
}

// The failure told last, without the prefix of operations on a closed connection. The dialogs
// run on the user-interface thread only.
CString& ToldFailure() {
  static CString told;
  return told;
}

CString WithoutNotOpen(const CString& text) {
  const CString notOpen = "the database is not open: ";
  return text.Left(notOpen.GetLength()) == notOpen ? text.Mid(notOpen.GetLength()) : text;
}

}  // namespace

bool MarkStoreFailureTold(const CString& engineText) {
  // The same words on a connection opened since are another failure.
  CString failure = WithoutNotOpen(engineText);
  failure += "\n#" + CString(std::to_string(CQVDBGlobalSetting::GetGlobalSetting()->GetOpenCount()));
  if (failure == ToldFailure()) return false;
  ToldFailure() = failure;
  return true;
}

void StoreReadAgain() { ToldFailure().Empty(); }

CString StoreFailureReason(const CString& engineText) {
  if (engineText.IsEmpty()) return CString();
  CString words = WithoutNotOpen(engineText);
  // The statement is the programmer's, and may be long; what failed is said before it.
  const int statement = words.Find(" (statement: ");
  if (statement > 0) words = words.Left(statement);
  CString line = "原因：";
  line += KindText(Ostrel::CADODatabase::KindOfFailure(engineText));
  line += "（" + words + "）";
  return line;
}

CString StoreFailureMessage(const char* what, const CString& engineText) {
  CString message = what;
  const CString reason = StoreFailureReason(engineText);
  if (!reason.IsEmpty()) message += "\r\n" + reason;
  return message;
}

}  // namespace Quelmor
