#include "afx/afxtreeitems.h"

namespace {
// A handle carries the slot (plus one, so that no handle is null) in its low 32 bits and the
// item's generation (below 2^31, so that no handle equals a TVI_ value) in the high 32 bits.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFFu;
}  // namespace

HTREEITEM CTreeItemStore::Handle(std::uint32_t slot) const {
  if (slot == kNone) return nullptr;
  std::uintptr_t value = (static_cast<std::uintptr_t>(m_nodes[slot].generation) << 32) |
                         (static_cast<std::uintptr_t>(slot) + 1);
  return reinterpret_cast<HTREEITEM>(value);
}

std::uint32_t CTreeItemStore::Slot(HTREEITEM item) const {
  auto value = reinterpret_cast<std::uintptr_t>(item);
  auto low = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
  auto generation = static_cast<std::uint32_t>(value >> 32);
  if (low == 0 || generation == 0 || generation > kMaxGeneration) return kNone;
  std::uint32_t slot = low - 1;
  if (slot >= m_nodes.size() || m_nodes[slot].generation != generation) return kNone;
  return slot;
}

HTREEITEM CTreeItemStore::Insert(const CString& text, HTREEITEM parent, HTREEITEM after) {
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
    for (std::uint32_t s = FirstChildOf(parentSlot); s != kNone && m_nodes[s].text.Compare(text) <= 0;
         s = m_nodes[s].next)
      prevSlot = s;
  } else {
    prevSlot = Slot(after);
    if (prevSlot == kNone || m_nodes[prevSlot].parent != parentSlot) return nullptr;
  }

  std::uint32_t slot;
  if (!m_freeSlots.empty()) {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_nodes[slot] = Node();
  } else {
    if (m_nodes.size() >= kNone - 1) return nullptr;
    slot = static_cast<std::uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
  }
  Node& node = m_nodes[slot];
  node.text = text;
  node.parent = parentSlot;
  node.generation = m_nNextGeneration;
  m_nNextGeneration = m_nNextGeneration == kMaxGeneration ? 1 : m_nNextGeneration + 1;

  node.prev = prevSlot;
  node.next = prevSlot == kNone ? FirstChildOf(parentSlot) : m_nodes[prevSlot].next;
  if (node.prev != kNone) m_nodes[node.prev].next = slot; else FirstChildOf(parentSlot) = slot;
  if (node.next != kNone) m_nodes[node.next].prev = slot; else LastChildOf(parentSlot) = slot;
  ++m_nLive;
  return Handle(slot);
}

void CTreeItemStore::Unlink(std::uint32_t slot) {
  Node& node = m_nodes[slot];
  if (node.prev != kNone) m_nodes[node.prev].next = node.next; else FirstChildOf(node.parent) = node.next;
  if (node.next != kNone) m_nodes[node.next].prev = node.prev; else LastChildOf(node.parent) = node.prev;
  node.prev = node.next = kNone;
}

void CTreeItemStore::Free(std::uint32_t slot) {
  m_nodes[slot] = Node();  // generation 0 marks the slot free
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
    for (std::uint32_t c = m_nodes[slot].firstChild; c != kNone; c = m_nodes[c].next) pending.push_back(c);
    Free(slot);
  }
  return true;
}

void CTreeItemStore::Clear() {
  m_nodes.clear();
  m_nodes.shrink_to_fit();
  m_freeSlots.clear();
  m_freeSlots.shrink_to_fit();
  m_nFirstRoot = m_nLastRoot = kNone;
  m_nLive = 0;
  // m_nNextGeneration goes on counting, so handles from before the clear stay refused.
}

HTREEITEM CTreeItemStore::GetParent(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(m_nodes[slot].parent);
}

HTREEITEM CTreeItemStore::GetChild(HTREEITEM item) const {
  if (item == nullptr || item == TVI_ROOT) return GetRoot();
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(m_nodes[slot].firstChild);
}

HTREEITEM CTreeItemStore::GetNextSibling(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(m_nodes[slot].next);
}

HTREEITEM CTreeItemStore::GetPrevSibling(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? nullptr : Handle(m_nodes[slot].prev);
}

CString CTreeItemStore::GetText(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? CString() : m_nodes[slot].text;
}

bool CTreeItemStore::SetText(HTREEITEM item, const CString& text) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  m_nodes[slot].text = text;
  return true;
}

TREEITEM_DATA CTreeItemStore::GetData(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? 0 : m_nodes[slot].data;
}

bool CTreeItemStore::SetData(HTREEITEM item, TREEITEM_DATA data) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  m_nodes[slot].data = data;
  return true;
}

UINT CTreeItemStore::GetState(HTREEITEM item) const {
  std::uint32_t slot = Slot(item);
  return slot == kNone ? 0 : m_nodes[slot].state;
}

bool CTreeItemStore::SetState(HTREEITEM item, UINT state, UINT mask) {
  std::uint32_t slot = Slot(item);
  if (slot == kNone) return false;
  m_nodes[slot].state = (m_nodes[slot].state & ~mask) | (state & mask);
  return true;
}
