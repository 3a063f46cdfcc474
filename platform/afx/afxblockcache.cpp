#include "afx/afxblockcache.h"

#include <mutex>
#include <new>

namespace {

// A kept block holds the link to the next one in its first bytes.
struct KeptBlock {
  KeptBlock* next;
};

// Never destroyed, so that trees released during the program's exit can still give their blocks
// back; the blocks kept at exit stay reachable from here.
struct BlockCache {
  std::mutex lock;
  KeptBlock* first = nullptr;
  std::size_t count = 0;
};

BlockCache& Cache() {
  static BlockCache* cache = new BlockCache;
  return *cache;
}

constexpr std::size_t kMaxKeptBlocks = kAfxBlockCacheBytes / kAfxBlockBytes;

}  // namespace

void* AfxTakeBlock() {
  BlockCache& cache = Cache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (KeptBlock* block = cache.first) {
      cache.first = block->next;
      --cache.count;
      return block;
    }
  }
  // Aligned for any object (alignof(std::max_align_t)); a program that replaces operator new
  // sees the blocks.
  return ::operator new(kAfxBlockBytes);
}

void AfxGiveBlock(void* block) noexcept {
  if (block == nullptr) return;
  BlockCache& cache = Cache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (cache.count < kMaxKeptBlocks) {
      cache.first = ::new (block) KeptBlock{cache.first};
      ++cache.count;
      return;
    }
  }
  ::operator delete(block);
}

std::size_t AfxCachedBlockCount() {
  BlockCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return cache.count;
}
