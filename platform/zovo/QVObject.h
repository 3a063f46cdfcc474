#pragma once
// The object model's roots: CQVObject, the root of every object, and CQVDBObject, the root of the
// objects kept in the record store. The system needs only their construction, copying,
// assignment and destruction.

#include "afx/afxstr.h"

class CQVObject {
 public:
  CQVObject() = default;
  CQVObject(const CQVObject&) = default;
  CQVObject& operator=(const CQVObject&) = default;
  virtual ~CQVObject();

  // Back to the state of a new object.
  virtual void Init() {}
  // Text that names the object to a user.
  virtual CString ShowString() const { return CString(); }
};

class CQVDBObject : public CQVObject {
 public:
  CQVDBObject() = default;
  CQVDBObject(const CQVDBObject&) = default;
  CQVDBObject& operator=(const CQVDBObject&) = default;
  ~CQVDBObject() override;
};
