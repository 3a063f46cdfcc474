#pragma once
// How the tree views' type-to-find matches names (CTreeTypeToFind's matcher): as the module's city
// search matches them, case and accents aside, and Chinese names by their pinyin ("shenzhen" or
// "sz" finds 深圳). Every window backend's tree finds with it.

#include "afx/afxtree.h"

CTreeTypeToFind::Matcher AfxMatchTreeNames(const CString& typed);
