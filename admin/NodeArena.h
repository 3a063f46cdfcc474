#pragma once
// NodeArena: storage for the nodes of one administrator's tree, in blocks of many nodes, so that
// building and releasing a tree of 100,000 nodes costs a few hundred allocations rather than one
// per node. Internal to the administrator.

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
    if (m_blocks.empty() || m_usedInLast == kNodesPerBlock) {
      m_blocks.emplace_back(new Slot[kNodesPerBlock]);
      m_usedInLast = 0;
    }
    void* storage = &m_blocks.back()[m_usedInLast];
    Node* node = ::new (storage) Node(std::move(name), id, parent, expanded);
    ++m_usedInLast;  // after the constructor, which may throw
    return node;
  }

  // Destroys every node made since the last Clear and frees the blocks.
  void Clear() {
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
      const std::size_t used = b + 1 == m_blocks.size() ? m_usedInLast : kNodesPerBlock;
      for (std::size_t i = 0; i < used; ++i) std::launder(reinterpret_cast<Node*>(&m_blocks[b][i]))->~Node();
    }
    m_blocks.clear();
    m_usedInLast = 0;
  }

  bool IsEmpty() const { return m_blocks.empty(); }

 private:
  static constexpr std::size_t kNodesPerBlock = 512;
  struct Slot {
    alignas(Node) std::byte bytes[sizeof(Node)];
  };

  std::vector<std::unique_ptr<Slot[]>> m_blocks;
  std::size_t m_usedInLast = 0;
};
