#include "vurorozod/CtrlMenumGlobalSetting.h"

#include <initializer_list>

namespace {

struct NamedSet {
  const char* name;
  std::initializer_list<stuMenuItem> items;
};

// The known sets; entries in menu order. The weather set's commands are the ones the weather
// manager handles: 30001 add, 30002 modify, 30003 delete, 30004 copy, then 30005 undo the latest
// deletion and 30006 restore the selected city's design-code values.
const NamedSet kSets[] = {
    {CCtrlMenumGlobalSetting::kDefaultSetName, {}},
    {"气象参数",
     {
         {"添加", 30001, TRUE, FALSE},
         {"删除", 30003, TRUE, FALSE},
         {"修改", 30002, TRUE, FALSE},
         {"复制", 30004, TRUE, FALSE},
         {"撤销删除", 30005, TRUE, FALSE},
         {"恢复规范值", 30006, TRUE, FALSE},
     }},
};

const NamedSet* FindSet(const CString& name) {
  for (const NamedSet& set : kSets)
    if (name == set.name) return &set;
  return nullptr;
}

}  // namespace

CCtrlMenumGlobalSetting::CCtrlMenumGlobalSetting() { ResumeDefult(); }

CCtrlMenumGlobalSetting& GetCtrlMenumGlobalSetting() {
  static CCtrlMenumGlobalSetting setting;
  return setting;
}

bool CCtrlMenumGlobalSetting::HasSet(const CString& setName) const { return FindSet(setName) != nullptr; }

CString CCtrlMenumGlobalSetting::Attach(const CString& setName) {
  CString previous = m_strAttached;
  const NamedSet* set = FindSet(setName);
  if (!set) return previous;
  // Without this the entries would pile up: attaching the four-entry weather set twice would leave
  // eight.
  m_items.RemoveAll();
  for (const stuMenuItem& item : set->items) m_items.Add(item);
  // Set only after the lookup succeeded, so the name always matches the array's contents.
  m_strAttached = setName;
  return previous;
}

void CCtrlMenumGlobalSetting::ResumeDefult() { Attach(kDefaultSetName); }
