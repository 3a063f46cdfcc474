#pragma once
// The tree's type-to-find (afx's CTreeTypeToFind) by the city search's rules, for the window
// backends: a typed text matches an item's name as the module's search matches it (case and
// accents aside, Chinese names by their pinyin).
//
//   CTreeTypeToFind typeToFind(&textfold::TreeNameMatcher);

#include <memory>

#include "afx/afxtree.h"
#include "textfold/TextSearch.h"

namespace textfold {

inline CTreeTypeToFind::Matcher TreeNameMatcher(const CString& typed) {
  auto wanted = std::make_shared<SearchText>(typed.view());
  if (wanted->Empty()) return {};
  return [wanted](const CString& itemText) {
    switch (MatchName(itemText.view(), *wanted)) {
      case NameMatch::Whole:
      case NameMatch::Start: return CTreeTypeToFind::Match::Start;
      case NameMatch::Part: return CTreeTypeToFind::Match::Part;
      case NameMatch::None: break;
    }
    return CTreeTypeToFind::Match::None;
  };
}

}  // namespace textfold
