#pragma once
// AfxTakeBlock / AfxGiveBlock: memory in blocks of one size for the items of large trees (the tree
// control's items, the location tree's nodes). A released block is kept for the next tree rather
// than given back to the system at once: a dialog that shows 100,000 items and is opened again
// and again would otherwise have the system map and clear the same megabytes on every opening,
// one page fault per page, which costs more than reading the rows. At most kAfxBlockCacheBytes
// are kept; blocks given beyond that are freed. While a tree grows past the kept blocks, a helper
// thread makes the next ones ahead of it (AfxReadyBlockCount); it lasts until the process ends (the
// library is linked never to unload), and the child of a fork starts one of its own when it needs
// one. Safe to call from any thread.

#include <cstddef>

constexpr std::size_t kAfxBlockBytes = 64 * 1024;
constexpr std::size_t kAfxBlockCacheBytes = 32 * 1024 * 1024;

// A block of kAfxBlockBytes, aligned for any object; throws std::bad_alloc when there is no memory.
void* AfxTakeBlock();
// Gives back a block from AfxTakeBlock; null is ignored.
void AfxGiveBlock(void* block) noexcept;
// Blocks kept for reuse now (for tests and measurements).
std::size_t AfxCachedBlockCount();
// Fresh blocks made ahead of a growing tree, not handed out yet: at most 32 (2 MiB), made by a
// helper thread, which maps their pages while the tree's thread reads its rows (for measurements).
std::size_t AfxReadyBlockCount();
