#include "afx/afxtreeitems.h"

#include <new>

namespace {
// A handle carries the slot (plus one, so that no handle is null) in its low 32 bits and the
// item's generation (below 2^31, so that no handle equals a TVI_ value) in the high 32 bits.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFFu;
}  // namespace

HTREEITEM CTreeItemStore::Handle(std::uint32_t slot) const {
  if (slot == kNone) return nullptr;
  std::uintptr_t value = (static_cast<std::uintptr_t>(At(slot).generation) << 32) |
                         (static_cast<std::uintptr_t>(slot) + 1);
  return reinterpret_cast<HTREEITEM>(value);
}

std::uint32_t CTreeItemStore::Slot(HTREEITEM item) const {
  auto value = reinterpret_cast<std::uintptr_t>(item);
  auto low = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
  auto generation = static_cast<std::uint32_t>(value >> 32);
  if (low == 0 || generation == 0 || generation > kMaxGeneration) return kNone;
  std::uint32_t slot = low - 1;
  if (slot >= m_nSlots || At(slot).generation != generation) return kNone;
  return slot;
}

HTREEITEM CTreeItemStore::Insert(std::string_view text, HTREEITEM parent, HTREEITEM after, TREEITEM_DATA data,
                                 UINT state) {
  std::uint32_t parentSlot = kNone;
  if (parent != nullptr && parent != TVI_ROOT) {
    parentSlot = Slot(parent);
    if (parentSlot == kNone) return nullptr;
  }
  // The sibling the new item follows (kNone: it becomes the first child).
  std::uint32_t prevSlot = kNone;
  if (after == nullptr || after == TVI_LAST) {
    prevSlot = LastChildOf(parentSlot);
  } else if (after == TVI_FIRST) {
    prevSlot = kNone;
  } else if (after == TVI_SORT) {
    // Byte-wise, as CString compares.
    for (std::uint32_t s = FirstChildOf(parentSlot); s != kNone && std::string_view(At(s).text.str()).compare(text) <= 0;
         s = At(s).next)
      prevSlot = s;
  } else {
    prevSlot = Slot(after);
    if (prevSlot == kNone || At(prevSlot).parent != parentSlot) return nullptr;
  }

  std::uint32_t slot;
  if (!m_freeSlots.empty()) {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    At(slot) = Node{CString(text)};
  } else {
    if (m_nSlots >= kNone - kChunkSize) return nullptr;
    if (m_nSlots / kChunkSize >= m_chunks.size()) {
      m_chunks.reserve(m_chunks.size() + 1);  // so that the block below cannot be lost
      m_chunks.push_back(AfxTakeBlock());
    }
    slot = m_nSlots;
    ::new (&At(slot)) Node{CString(text)};
    ++m_nSlots;
  }
  Node& node = At(slot);
  node.data = data;
  node.state = state;
  node.parent = parentSlot;
  node.generation = m_nNextGeneration;
  m_nNextGeneration = m_nNextGeneration == kMaxGeneration ? 1 : m_nNextGeneration + 1;

  node.prev = prevSlot;
  node.next = prevSlot == kNone ? FirstChildOf(parentSlot) : At(prevSlot).next;
  if (node.prev != kNone) At(node.prev).next = slot; else FirstChildOf(parentSlot) = slot;
  if (node.next != kNone) At(node.next).prev = slot; else LastChildOf(parentSlot) = slot;
  ++m_nLive;
  return Handle(slot);
}

void CTreeItemStore::Unlink(std::uint32_t slot) {
  Node& node = At(slot);
  if (node.prev != kNone) At(node.prev).next = node.next; else FirstChildOf(node.parent) = node.next;
  if (node.next != kNone) At(node.next).prev = node.prev; else LastChildOf(node.parent) = node.prev;
  node.prev = node.next = kNone;
}

void CTreeItemStore::Free(std::uint32_t slot) {
  At(slot) = Node();  // generation 0 marks the slot free
  m_freeSlots.push_back(slot);
  --m_nLive;
}

bool CTreeItemStore::Delete(HTREEITEM item) {
  std::uint32_t top = Slot(item);
  if (top == kNone) return false;
  Unlink(top);
  // Iterative walk of the subtree, so that deep trees cannot exhaust the stack.
  std::vector<std::uint32_t> pending{top};
  while (!pending.empty()) {
    std::uint32_t slot = pending.back();
    pending.pop_back();
    for (std::uint32_t c = At(slot).firstChild; c != kNone; c = At(c).next) pending.push_back(c);
    Free(slot);
  }
  return true;
}

void CTreeItemStore::Clear() {
  for (std::size_t c = 0; c < m_chunks.size(); ++c) {
    Node* nodes = static_cast<Node*>(m_chunks[c]);
    const std::uint32_t first = static_cast<std::uint32_t>(c) * kChunkSize;
    const std::uint32_t used = m_nSlots - first < kChunkSize ? m_nSlots - first : kChunkSize;
    for (std::uint32_t i = 0; i < used; ++i) nodes[i].~Node();
    AfxGiveBlock(m_chunks[c]);
  }
  m_chunks.clear();
  m_chunks.shrink_to_fit();
  m_nSlots = 0;
  m_freeSlots.clear();
  m_freeSlots.shrink_to_fit();
  m_nFirstRoot = m_nLastRoot = kNone;
  m_nLive = 0;
  // m_nNextGeneration goes on counting, so handles from before the clear stay refused.
}

HTREEITEM CTreeItemStore::GetParent(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(At(slot).parent);
}

HTREEITEM CTreeItemStore::GetChild(HTREEITEM item) const {
  if (item == nullptr || item == TVI_ROOT) return GetRoot();
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(At(slot).firstChild);
}

HTREEITEM CTreeItemStore::GetNextSibling(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(At(slot).next);
}

HTREEITEM CTreeItemStore::GetPrevSibling(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(At(slot).prev);
}

CString CTreeItemStore::GetText(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? CString() : At(slot).text;
}

bool CTreeItemStore::SetText(HTREEITEM item, const CString& text) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  At(slot).text = text;
  return true;
}

TREEITEM_DATA CTreeItemStore::GetData(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? 0 : At(slot).data;
}

bool CTreeItemStore::SetData(HTREEITEM item, TREEITEM_DATA data) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  At(slot).data = data;
  return true;
}

UINT CTreeItemStore::GetState(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? 0 : At(slot).state;
}

bool CTreeItemStore::SetState(HTREEITEM item, UINT state, UINT mask) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  At(slot).state = (At(slot).state & ~mask) | (state & mask);
  return true;
}
