#pragma once
// NodeArena: storage for the nodes of one administrator's tree, in blocks of many nodes taken from
// the block cache (afx/afxblockcache.h), so that building and releasing a tree of 100,000 nodes
// costs a few hundred blocks rather than an allocation per node, and a tree built again (after a
// change of the tables, or by the next dialog) reuses the blocks of the one before instead of
// fresh memory. Internal to the administrator.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxblockcache.h"

class NodeArena {
 public:
  using Node = CVODiduvorDataAdmin::tagCityNode;

  NodeArena() = default;
  ~NodeArena() { Clear(); }
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // A node constructed in the arena (with the arguments of a node's constructor), owned by it
  // until Clear.
  template <class... Args>
  Node* Make(Args&&... args) {
    if (m_blocks.empty() || m_usedInLast == kNodesPerBlock) {
      m_blocks.reserve(m_blocks.size() + 1);  // so that the block below cannot be lost
      m_blocks.push_back(AfxTakeBlock());
      m_usedInLast = 0;
    }
    void* storage = static_cast<Node*>(m_blocks.back()) + m_usedInLast;
    Node* node = ::new (storage) Node(std::forward<Args>(args)...);
    ++m_usedInLast;  // after the constructor, which may throw
    return node;
  }

  // Destroys every node made since the last Clear and gives the blocks back to the cache.
  void Clear() {
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
      Node* nodes = std::launder(static_cast<Node*>(m_blocks[b]));
      const std::size_t used = b + 1 == m_blocks.size() ? m_usedInLast : kNodesPerBlock;
      for (std::size_t i = 0; i < used; ++i) nodes[i].~Node();
      AfxGiveBlock(m_blocks[b]);
    }
    m_blocks.clear();
    m_usedInLast = 0;
  }

  bool IsEmpty() const { return m_blocks.empty(); }

 private:
  static constexpr std::size_t kNodesPerBlock = kAfxBlockBytes / sizeof(Node);

  std::vector<void*> m_blocks;  // blocks of the cache, owned
  std::size_t m_usedInLast = 0;  // nodes in the last block
};
