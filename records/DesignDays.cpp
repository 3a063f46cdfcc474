#include "records/DesignDays.h"

#include <cstdio>

#include "afx/afxstr.h"
#include "records/FileText.h"
#include "records/TextEncoding.h"

namespace Quelmor {

std::string PercentileText(double percentile) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", percentile);
  return text;
}

std::string DesignDayFileError::Text() const {
  std::string text;
  if (line > 0) text = "line " + std::to_string(line);
  if (!object.empty()) text += (text.empty() ? "" : ", ") + object;
  return text.empty() ? message : text + ": " + message;
}

}  // namespace Quelmor

namespace records_detail {

bool CheckLocationNames(const Quelmor::DesignDayLocation& location, Quelmor::DesignDayFileError& error,
                        const std::string& what) {
  for (const std::string* name : {&location.name, &location.country, &location.province, &location.city}) {
    if (!Quelmor::IsValidUtf8(*name)) {
      error = {location.line, what, "the location name " + QuotedFileText(*name) + " is not UTF-8 text", location.column};
      return false;
    }
  }
  return true;
}

bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && AfxEqualNoCase(line.substr(0, keyword.size()), keyword) && line[keyword.size()] == ',';
}

}  // namespace records_detail
