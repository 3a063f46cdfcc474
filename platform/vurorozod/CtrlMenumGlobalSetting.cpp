#include "vurorozod/CtrlMenumGlobalSetting.h"

#include <initializer_list>

namespace {

struct NamedSet {
  const char* name;
  std::initializer_list<stuMenuItem> items;
};

// The known sets; entries in menu order.
const NamedSet kSets[] = {
    {CCtrlMenumGlobalSetting::kDefaultSetName, {}},
    {"气象参数",
     {
         {"添加", ID_MENU_WEATHER_ADD, TRUE, FALSE},
         {"删除", ID_MENU_WEATHER_DELETE, TRUE, FALSE},
         {"修改", ID_MENU_WEATHER_MODIFY, TRUE, FALSE},
         {"复制", ID_MENU_WEATHER_COPY, TRUE, FALSE},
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
  m_items.RemoveAll();
  for (const stuMenuItem& item : set->items) m_items.Add(item);
  m_strAttached = setName;
  return previous;
}

void CCtrlMenumGlobalSetting::ResumeDefult() { Attach(kDefaultSetName); }
