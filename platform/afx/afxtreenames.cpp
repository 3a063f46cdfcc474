#include "afx/afxtreenames.h"

#include <memory>

#include "textfold/TextSearch.h"

CTreeTypeToFind::Matcher AfxMatchTreeNames(const CString& typed) {
  auto wanted = std::make_shared<textfold::SearchText>(typed.view());  // folded once for the search
  if (wanted->Empty()) return {};
  return [wanted](const CString& itemText) {
    switch (textfold::MatchName(itemText.view(), *wanted)) {
      case textfold::NameMatch::Whole:
      case textfold::NameMatch::Start: return CTreeTypeToFind::Match::Start;
      case textfold::NameMatch::Part: return CTreeTypeToFind::Match::Part;
      case textfold::NameMatch::None: break;
    }
    return CTreeTypeToFind::Match::None;
  };
}
