#include "entry/CatalogueConnection.h"

#include "ostrel/ADODatabase.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

// What the engines' reasons (platform/ostrel, platform/vurorozod) say, in the module's language;
// the first that the reason holds names it.
struct ReasonText {
  const char* says;
  const char* chinese;
};
constexpr ReasonText kReasons[] = {
    {"file is not a database", "文件已损坏，或不是数据库文件"},
    {"it is a folder, not a database file", "这是一个文件夹，不是数据库文件"},
    {"its folder does not exist", "数据库文件所在的文件夹不存在"},
    {"the file is read-only for this user", "当前用户不能写入该文件；只读使用请在地址后加 ?mode=ro"},
    {"its folder is read-only for this user", "当前用户不能写入该文件所在的文件夹；只读使用请在地址后加 ?mode=ro"},
    {"the server did not answer", "数据库服务器没有响应"},
    {"cannot connect to the PostgreSQL database", "无法连接数据库服务器"},
    {"no folder for the default database", "找不到存放默认数据库的文件夹：请设置 VODIDUVOR_DB、XDG_DATA_HOME 或 HOME"},
};

CString ChineseReason(const CString& why, const CString& database) {
  CString text = "无法打开数据库";
  if (Ostrel::CADODatabase::IsLockHeldByAnother(why)) {
    text = "数据库正被另一个程序锁定，请稍后再试";
  } else {
    for (const ReasonText& reason : kReasons)
      if (why.Find(reason.says) >= 0) {
        text = reason.chinese;
        break;
      }
  }
  return database.IsEmpty() ? text : "数据库 " + database + " 无法使用：" + text;
}

}  // namespace

bool OpenSharedCatalogue(CString& reason, CString* reasonForPeople) {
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
  if (reasonForPeople != nullptr) *reasonForPeople = ChineseReason(why, database);
  return false;
}
