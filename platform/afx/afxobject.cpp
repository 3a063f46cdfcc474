#include "afx/afxobject.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "afx/afxcoll.h"
#include "afx/afxtrace.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->GetBaseClass()) {
    if (c == pBaseClass) return true;
  }
  return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr};
const CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void AfxArrayIndexFault(INT_PTR index, INT_PTR size) {
  AfxTraceFault("CArray index %ld outside [0, %ld)", static_cast<long>(index), static_cast<long>(size));
  std::abort();
}

namespace {
bool TraceOn() {
  static const bool on = std::getenv("VODIDUVOR_TRACE_UI") != nullptr;
  return on;
}
void WriteTrace(const char* kind, const char* format, va_list args) {
  std::fprintf(stderr, "afx %s: ", kind);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}
}  // namespace

void AfxTrace(const char* format, ...) {
  if (!TraceOn()) return;
  va_list args;
  va_start(args, format);
  WriteTrace("trace", format, args);
  va_end(args);
}

void AfxTraceFault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteTrace("fault", format, args);
  va_end(args);
}
