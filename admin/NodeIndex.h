#pragma once
// NodeIndex: the nodes of one tree level by row id, for attaching the next level to its parents
// while the tree is built. Internal to the administrator; holds no ownership.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "admin/VODiduvorDataAdmin.h"

class NodeIndex {
 public:
  using Node = CVODiduvorDataAdmin::tagCityNode;

  void Add(long id, Node* node) { m_entries.emplace_back(id, node); }

  // Sorts by id once all nodes are added; of equal ids the first added is found.
  void Seal() {
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), LessId)) {
      std::stable_sort(m_entries.begin(), m_entries.end(), LessId);
    }
  }

  // The node with that id, or none. Only after Seal.
  Node* Find(long id) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry(id, nullptr), LessId);
    return it != m_entries.end() && it->first == id ? it->second : nullptr;
  }

 private:
  using Entry = std::pair<long, Node*>;
  static bool LessId(const Entry& a, const Entry& b) { return a.first < b.first; }

  std::vector<Entry> m_entries;  // nodes not owned
};
