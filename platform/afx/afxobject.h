#pragma once
// CObject and dynamic run-time class information in the MFC manner.

#include "afx/afxtypes.h"

class CObject;

// One per class declared with DECLARE_DYNAMIC; constant-initialised, so usable during start-up.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;  // bytes
  UINT m_wSchema;
  const CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject

  const CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
  // True when this class is pBaseClass or derives from it.
  bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the class in a public section.
#define DECLARE_DYNAMIC(class_name)                       \
 public:                                                  \
  static const CRuntimeClass class##class_name;           \
  static const CRuntimeClass* GetThisClass();             \
  const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                      \
  const CRuntimeClass class_name::class##class_name = {                                     \
      #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, &base_class_name::GetThisClass}; \
  [[maybe_unused]] const CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; } \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

  static const CRuntimeClass classCObject;
  static const CRuntimeClass* GetThisClass();

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Downcast that checks the run-time class; null when the object is not of that class.
template <class T>
T* DYNAMIC_DOWNCAST_CHECKED(CObject* object) {
  return object && object->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<T*>(object) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) DYNAMIC_DOWNCAST_CHECKED<class_name>(object)
