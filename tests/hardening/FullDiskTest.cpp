// A disk that fills up under the editor's save and a province's deletion. The full disk is a small
// file system of the test's own: a child process makes a mount namespace of its own (as root, or
// as the user it maps to root in a user namespace of its own), mounts a tmpfs of 1 MiB there,
// copies the catalogue onto it, opens it and fills what is left; the journal cannot grow. The user
// is told that the disk is full, once, and nothing is stored by halves. Where no namespace or
// mount can be made, the tests are skipped.

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ostrel/ADODatabase.h"
#include "res/resource.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "ui/UiTestSupport.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using vdv_test::TempDatabase;

class FullDiskTest : public ui_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    c = SeedCatalogue();
  }

  // Runs body in a child process whose catalogue lies on a full disk; the child's exit status is
  // body's verdict (0: as expected; 77: no small file system could be made), what it printed goes
  // with the failure. body runs after the catalogue is open and the disk full, and checks what is
  // stored itself: the file system goes with the child.
  void InAChildWithAFullDisk(const std::function<bool(const std::string& path)>& body) {
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();  // the child opens its own
    const std::string mountPoint = Db().Folder() + "/full";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!MountSmallFileSystem(mountPoint)) _exit(77);
      const std::string path = mountPoint + "/weather.db";
      std::error_code ec;
      std::filesystem::copy_file(Db().Path(), path, ec);
      if (ec) _exit(5);
      CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString("sqlite:" + path));
      if (!CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->IsOpen()) _exit(3);
      // What is left of the file system, filled.
      std::FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
      if (!filler) _exit(6);
      const std::string block(4096, 'x');
      while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
      }
      std::fclose(filler);
      _exit(body(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace and tmpfs can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's output above";
  }

  // A tmpfs of 1 MiB at mountPoint, seen by this process alone.
  static bool MountSmallFileSystem(const std::string& mountPoint) {
    if (geteuid() != 0) {
      const uid_t uid = geteuid();
      const gid_t gid = getegid();
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
      auto put = [](const char* file, const std::string& text) {
        std::FILE* out = std::fopen(file, "w");
        if (!out) return false;
        const bool written = std::fputs(text.c_str(), out) >= 0;
        return std::fclose(out) == 0 && written;
      };
      if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    } else if (unshare(CLONE_NEWNS) != 0) {
      return false;
    }
    // Mounts made here stay here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") == 0;
  }

  // A count through a connection of its own.
  static long long Count(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
  }

  // The one error box, that says what was not done and that the disk is full.
  static bool ToldOnceTheDiskIsFull(const std::vector<MessageBoxRecord>& boxes, const std::string& first) {
    int errors = 0;
    bool told = false;
    for (const MessageBoxRecord& box : boxes) {
      if (box.icon != MessageBoxIcon::Error) continue;
      ++errors;
      const std::string text = box.text.str();
      std::fprintf(stderr, "box: %s\n", text.c_str());
      told = text.rfind(first + "\r\n原因：磁盘已满（", 0) == 0;
    }
    return errors == 1 && told;
  }

  ui_test::Catalogue c;
};

TEST_F(FullDiskTest, TheEditorsSaveSaysTheDiskIsFullAndStoresNothing) {
  InAChildWithAFullDisk([&](const std::string& path) {
    CQvUiWeatherManagerDlg dlg;
    bool stillOpen = false;
    ui.QueueStep([&](CDialog&) {
      ui.SelectTreePath("中国/北京/北京");
      ui.Click(IDC_BTN_MODIFY);
      ui.Click(IDCANCEL);
    });
    ui.QueueStep([&](CDialog&) {
      ui.SetGridValue("城市", "北京市");
      ui.SetGridValue("夏季参数/室外平均风速(m/s)", "3.25");
      ui.Click(IDOK);
      stillOpen = ui.Backend().DialogStack().size() == 2;  // the editor keeps what was typed
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
    const bool nothingStored = Count(path, "select count(*) from " + TempDatabase::CityTable() + " where Name='北京市'") == 0 &&
                               Count(path, "select count(*) from " + TempDatabase::CityTable() + " where Name='北京'") == 1;
    std::fprintf(stderr, "editor open after the failure: %d, nothing stored: %d\n", stillOpen, nothingStored);
    return stillOpen && nothingStored && ToldOnceTheDiskIsFull(ui.MessageBoxes(), "操作数据库时出错！");
  });
}

TEST_F(FullDiskTest, AProvincesDeletionSaysTheDiskIsFullOnceAndDeletesNothing) {
  InAChildWithAFullDisk([&](const std::string& path) {
    CQvUiWeatherManagerDlg dlg;
    ui.QueueStep([&](CDialog&) {
      ui.SelectTreePath("中国/广东");
      ui.QueueAnswer(IDOK);
      ui.Click(IDC_BTN_DELETE);
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
    const bool nothingDeleted =
        Count(path, "select count(*) from " + TempDatabase::CityTable() + " where PId=" + std::to_string(c.guangdong)) == 2;
    std::fprintf(stderr, "nothing deleted: %d\n", nothingDeleted);
    return nothingDeleted && ToldOnceTheDiskIsFull(ui.MessageBoxes(), "无法写入数据库，未删除任何数据！");
  });
}

}  // namespace
