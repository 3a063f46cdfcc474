#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxwin.h"

namespace {

// A base class with its own map, and a derived class whose map comes first and repeats ids.
class CBaseTarget : public CWnd {
  DECLARE_DYNAMIC(CBaseTarget)

 public:
  std::vector<std::string> calls;

 protected:
  void OnBaseCommand() { calls.push_back("base:100"); }
  void OnBaseShared() { calls.push_back("base:200"); }
  LRESULT OnBaseMessage(WPARAM wParam, LPARAM lParam) {
    calls.push_back("base:message");
    return static_cast<LRESULT>(wParam) + lParam;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CBaseTarget, CWnd)
BEGIN_MESSAGE_MAP(CBaseTarget, CWnd)
  ON_COMMAND(100, &CBaseTarget::OnBaseCommand)
  ON_COMMAND(200, &CBaseTarget::OnBaseShared)
  ON_MESSAGE(WM_USER + 1, &CBaseTarget::OnBaseMessage)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
  DECLARE_DYNAMIC(CDerivedTarget)

 private:  // handlers reached only through the map's thunks
  void OnFirst() { calls.push_back("derived:first"); }
  void OnSecond() { calls.push_back("derived:second"); }
  void OnShared() { calls.push_back("derived:200"); }
  void OnClicked() { calls.push_back("derived:clicked"); }
  void OnDoubleClicked() { calls.push_back("derived:double-clicked"); }
  void OnDblclkTree(NMHDR* header, LRESULT* pResult) {
    calls.push_back("derived:dblclk:" + std::to_string(header->idFrom));
    *pResult = 7;
  }
  void OnClickTree(NMHDR*, LRESULT*) { calls.push_back("derived:click"); }
  LRESULT OnGridNotify(WPARAM wParam, LPARAM) {
    calls.push_back("derived:grid:" + std::to_string(wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CDerivedTarget, CBaseTarget)
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
  ON_COMMAND(150, &CDerivedTarget::OnFirst)
  ON_COMMAND(150, &CDerivedTarget::OnSecond)
  ON_COMMAND(200, &CDerivedTarget::OnShared)
  ON_BN_CLICKED(300, &CDerivedTarget::OnClicked)
  ON_CONTROL(BN_DOUBLECLICKED, 300, &CDerivedTarget::OnDoubleClicked)
  ON_NOTIFY(NM_DBLCLK, 400, &CDerivedTarget::OnDblclkTree)
  ON_NOTIFY(NM_CLICK, 400, &CDerivedTarget::OnClickTree)
  ON_MESSAGE(WM_USER + 9951, &CDerivedTarget::OnGridNotify)
END_MESSAGE_MAP()

struct DispatchCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  UINT notifyCode;  // WM_NOTIFY only
  UINT_PTR notifyId;
  std::vector<std::string> calls;
  LRESULT result;
};

TEST(MessageMapTest, DispatchesByMessageIdAndCodeDerivedMapFirstInEntryOrder) {
  const DispatchCase cases[] = {
      {"first of two entries for one id wins", WM_COMMAND, 150, 0, 0, {"derived:first"}, 0},
      {"derived entry shadows the base's", WM_COMMAND, 200, 0, 0, {"derived:200"}, 0},
      {"base map is searched next", WM_COMMAND, 100, 0, 0, {"base:100"}, 0},
      {"menu and button commands match ON_COMMAND", WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0, 0, {"base:100"}, 0},
      {"control code selects the entry", WM_COMMAND, MAKEWPARAM(300, BN_DOUBLECLICKED), 0, 0,
       {"derived:double-clicked"}, 0},
      {"click code", WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), 0, 0, {"derived:clicked"}, 0},
      {"other code of a known id", WM_COMMAND, MAKEWPARAM(100, 0x300), 0, 0, {}, 0},
      {"unknown command", WM_COMMAND, 999, 0, 0, {}, 0},
      {"notify by code and id", WM_NOTIFY, 400, NM_DBLCLK, 400, {"derived:dblclk:400"}, 7},
      {"notify: second entry of the id", WM_NOTIFY, 400, NM_CLICK, 400, {"derived:click"}, 0},
      {"notify: other id", WM_NOTIFY, 401, NM_DBLCLK, 401, {}, 0},
      {"notify: other code", WM_NOTIFY, 400, NM_RCLICK, 400, {}, 0},
      {"message from the base map with its result", WM_USER + 1, 40, 0, 0, {"base:message"}, 42},
      {"message to a private handler", WM_USER + 9951, 3, 0, 0, {"derived:grid:3"}, 0},
      {"message nobody handles", WM_USER + 2, 0, 0, 0, {}, 0},
  };
  CDerivedTarget target;
  ASSERT_TRUE(target.CreateEx(0, "Test", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  for (const auto& c : cases) {
    target.calls.clear();
    NMHDR header;
    header.hwndFrom = target.m_hWnd;
    header.idFrom = c.notifyId;
    header.code = c.notifyCode;
    LPARAM lParam = c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&header) : 2;
    LRESULT result = target.SendMessage(c.message, c.wParam, lParam);
    EXPECT_EQ(target.calls, c.calls) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(MessageMapTest, FindMessageEntryReportsWhetherAnyMapHandlesAMessage) {
  CDerivedTarget target;
  EXPECT_NE(target.FindMessageEntry(WM_COMMAND, 0, 100), nullptr);
  EXPECT_EQ(target.FindMessageEntry(WM_COMMAND, 0, 101), nullptr);
  EXPECT_NE(target.FindMessageEntry(WM_USER + 1, 0, 0), nullptr);
  CBaseTarget base;
  EXPECT_EQ(base.FindMessageEntry(WM_COMMAND, 0, 150), nullptr) << "a base sees none of the derived entries";
}

TEST(MessageMapTest, WindowWithoutModelTakesNoMessages) {
  CDerivedTarget target;  // never created
  EXPECT_EQ(target.SendMessage(WM_USER + 1, 40, 2), 0);
  EXPECT_TRUE(target.calls.empty());
}

TEST(RuntimeClassTest, ClassNamesAndBasesFollowTheDeclarations) {
  CDerivedTarget target;
  std::vector<std::string> chain;
  for (const CRuntimeClass* c = target.GetRuntimeClass(); c != nullptr; c = c->GetBaseClass()) {
    chain.emplace_back(c->m_lpszClassName);
  }
  EXPECT_EQ(chain, (std::vector<std::string>{"CDerivedTarget", "CBaseTarget", "CWnd", "CCmdTarget", "CObject"}));
  EXPECT_EQ(target.GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(CDerivedTarget)));
}

TEST(RuntimeClassTest, IsKindOfAndDowncastCheckTheRuntimeClass) {
  CDerivedTarget derived;
  CBaseTarget base;
  CObject* asObject = &derived;
  EXPECT_TRUE(asObject->IsKindOf(RUNTIME_CLASS(CDerivedTarget)));
  EXPECT_TRUE(asObject->IsKindOf(RUNTIME_CLASS(CBaseTarget)));
  EXPECT_TRUE(asObject->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(asObject->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(asObject->IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(CDerivedTarget)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CBaseTarget, asObject), &derived);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CDialog, asObject), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CDialog, static_cast<CObject*>(nullptr)), nullptr);
}

}  // namespace
