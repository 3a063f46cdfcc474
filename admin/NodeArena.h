#pragma once
// NodeArena: storage for the nodes of one administrator's tree, in blocks of many nodes, so that
// building and releasing a tree of 100,000 nodes costs a few hundred allocations rather than one
// per node, and a rebuild none. Internal to the administrator.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "admin/VODiduvorDataAdmin.h"

class NodeArena {
 public:
  using Node = CVODiduvorDataAdmin::tagCityNode;

  NodeArena() = default;
  ~NodeArena() { Clear(); }
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // A node constructed in the arena, owned by it until Clear.
  Node* Make(CString name, long id, Node* parent, int expanded) {
    if (m_usedBlocks == 0 || m_usedInLast == kNodesPerBlock) {
      if (m_usedBlocks == m_blocks.size()) m_blocks.emplace_back(new Slot[kNodesPerBlock]);
      ++m_usedBlocks;
      m_usedInLast = 0;
    }
    void* storage = &m_blocks[m_usedBlocks - 1][m_usedInLast];
    Node* node = ::new (storage) Node(std::move(name), id, parent, expanded);
    ++m_usedInLast;  // after the constructor, which may throw
    return node;
  }

  // Destroys every node made since the last Clear. The blocks stay for the next tree, which a
  // rebuild after a change of the tables makes at once, so that it neither allocates them again
  // nor touches fresh memory; they are freed with the arena.
  void Clear() {
    for (std::size_t b = 0; b < m_usedBlocks; ++b) {
      const std::size_t used = b + 1 == m_usedBlocks ? m_usedInLast : kNodesPerBlock;
      for (std::size_t i = 0; i < used; ++i) std::launder(reinterpret_cast<Node*>(&m_blocks[b][i]))->~Node();
    }
    m_usedBlocks = 0;
    m_usedInLast = 0;
  }

  bool IsEmpty() const { return m_usedBlocks == 0; }

 private:
  static constexpr std::size_t kNodesPerBlock = 512;
  struct Slot {
    alignas(Node) std::byte bytes[sizeof(Node)];
  };

  std::vector<std::unique_ptr<Slot[]>> m_blocks;  // the first m_usedBlocks hold nodes
  std::size_t m_usedBlocks = 0;
  std::size_t m_usedInLast = 0;  // nodes in block m_usedBlocks - 1
};
