#pragma once
// The items of a tree control: texts, item data, links and state, kept in one array.
// Every operation on one item is O(1), except inserting with TVI_SORT (linear in the
// siblings) and deleting (linear in the deleted subtree).

#include <cstdint>
#include <string_view>
#include <vector>

#include "afx/afxblockcache.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"

// A tree item handle: opaque, valid until its item is deleted. A stale or foreign handle is
// recognised and refused (never dereferenced).
struct TreeItemHandleTag;
using HTREEITEM = TreeItemHandleTag*;
using TREEITEM_DATA = std::uintptr_t;  // the item data, as DWORD_PTR

// Insertion places (as in the platform's tree view).
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFD));

// Item state bits.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

class CTreeItemStore {
 public:
  CTreeItemStore() = default;
  ~CTreeItemStore() { Clear(); }
  CTreeItemStore(const CTreeItemStore&) = delete;
  CTreeItemStore& operator=(const CTreeItemStore&) = delete;

  // Inserts an item under parent (TVI_ROOT or nullptr: top level) after `after` (TVI_LAST,
  // TVI_FIRST, TVI_SORT or a child of parent), with its data and state. nullptr when parent or
  // after is not valid.
  HTREEITEM Insert(std::string_view text, HTREEITEM parent, HTREEITEM after, TREEITEM_DATA data = 0, UINT state = 0);
  // Deletes the item and its subtree; false for an invalid handle.
  bool Delete(HTREEITEM item);
  void Clear();

  bool IsValid(HTREEITEM item) const { return Slot(item) != kNone; }
  int GetCount() const { return m_nLive; }

  HTREEITEM GetRoot() const { return Handle(m_nFirstRoot); }
  HTREEITEM GetParent(HTREEITEM item) const;
  HTREEITEM GetChild(HTREEITEM item) const;
  HTREEITEM GetNextSibling(HTREEITEM item) const;
  HTREEITEM GetPrevSibling(HTREEITEM item) const;
  bool HasChildren(HTREEITEM item) const { return GetChild(item) != nullptr; }

  // Text and data of an invalid handle read as empty and 0; writes to it return false.
  CString GetText(HTREEITEM item) const;
  bool SetText(HTREEITEM item, const CString& text);
  TREEITEM_DATA GetData(HTREEITEM item) const;
  bool SetData(HTREEITEM item, TREEITEM_DATA data);
  UINT GetState(HTREEITEM item) const;
  bool SetState(HTREEITEM item, UINT state, UINT mask);

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Node {
    CString text;
    TREEITEM_DATA data = 0;
    std::uint32_t parent = kNone;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    std::uint32_t generation = 0;  // 0: a free slot
    UINT state = 0;
  };

  std::uint32_t Slot(HTREEITEM item) const;
  HTREEITEM Handle(std::uint32_t slot) const;
  // Nodes live in chunks that never move, so growing the store copies nothing. A chunk is one
  // block of the block cache (afxblockcache.h), so that a store filled again after a clear, or
  // the store of a dialog opened again, does not make the system map fresh memory; the nodes of
  // the slots below m_nSlots are constructed.
  static constexpr std::uint32_t kChunkSize = static_cast<std::uint32_t>(kAfxBlockBytes / sizeof(Node));
  Node* Chunk(std::uint32_t slot) const { return static_cast<Node*>(m_chunks[slot / kChunkSize]); }
  Node& At(std::uint32_t slot) { return Chunk(slot)[slot % kChunkSize]; }
  const Node& At(std::uint32_t slot) const { return Chunk(slot)[slot % kChunkSize]; }
  std::uint32_t& FirstChildOf(std::uint32_t parent) { return parent == kNone ? m_nFirstRoot : At(parent).firstChild; }
  std::uint32_t& LastChildOf(std::uint32_t parent) { return parent == kNone ? m_nLastRoot : At(parent).lastChild; }
  void Unlink(std::uint32_t slot);
  void Free(std::uint32_t slot);

  std::vector<void*> m_chunks;  // blocks of the cache, owned
  std::uint32_t m_nSlots = 0;  // slots in use or freed; the next new slot
  std::vector<std::uint32_t> m_freeSlots;
  std::uint32_t m_nFirstRoot = kNone;
  std::uint32_t m_nLastRoot = kNone;
  std::uint32_t m_nNextGeneration = 1;  // unique per insertion, so stale handles are refused
  int m_nLive = 0;
};
