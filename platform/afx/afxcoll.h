#pragma once
// CArray: a growable array of values in the MFC manner, over std::vector.

#include <cstddef>
#include <utility>
#include <vector>

#include "afx/afxtypes.h"

// Reports an index outside [0, size) and stops the program.
[[noreturn]] void AfxArrayIndexFault(INT_PTR index, INT_PTR size);

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }

  // Resizes to newSize elements; new elements are value-initialised. growBy is accepted and ignored
  // (the vector grows geometrically).
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    (void)growBy;
    m_items.resize(newSize > 0 ? static_cast<std::size_t>(newSize) : 0);
  }

  // Element access. An index out of range is a programming fault: it stops the program with a
  // message instead of touching memory outside the array.
  const TYPE& GetAt(INT_PTR index) const { return m_items[Index(index)]; }
  TYPE& GetAt(INT_PTR index) { return m_items[Index(index)]; }
  void SetAt(INT_PTR index, ARG_TYPE element) { m_items[Index(index)] = element; }
  TYPE& ElementAt(INT_PTR index) { return m_items[Index(index)]; }
  const TYPE& ElementAt(INT_PTR index) const { return m_items[Index(index)]; }
  TYPE& operator[](INT_PTR index) { return m_items[Index(index)]; }
  const TYPE& operator[](INT_PTR index) const { return m_items[Index(index)]; }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }

  // Appends and returns the new element's index.
  INT_PTR Add(ARG_TYPE element) {
    m_items.push_back(element);
    return GetUpperBound();
  }
  INT_PTR Append(const CArray& other) {
    INT_PTR first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }
  void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
    if (index < 0) AfxArrayIndexFault(index, GetSize());
    if (index > GetSize()) SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count > 0 ? count : 0), element);
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    std::size_t first = Index(index);
    if (count <= 0) return;
    std::size_t last = first + static_cast<std::size_t>(count > 0 ? count : 0);
    if (last > m_items.size()) last = m_items.size();
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                  m_items.begin() + static_cast<std::ptrdiff_t>(last));
  }
  void RemoveAll() { m_items.clear(); }

  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  std::size_t Index(INT_PTR index) const {
    if (index < 0 || index >= GetSize()) AfxArrayIndexFault(index, GetSize());
    return static_cast<std::size_t>(index);
  }
  std::vector<TYPE> m_items;
};
