#include "afx/afxblockcache.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is poisoned past its link, so that a stale pointer into a released tree is still
// reported under AddressSanitizer, as it would be had the block been freed.
#define VDV_POISON_KEPT_BLOCK(block) \
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(void*), kAfxBlockBytes - sizeof(void*))
#define VDV_UNPOISON_BLOCK(block) ASAN_UNPOISON_MEMORY_REGION(block, kAfxBlockBytes)
#else
#define VDV_POISON_KEPT_BLOCK(block) ((void)(block))
#define VDV_UNPOISON_BLOCK(block) ((void)(block))
#endif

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
      VDV_UNPOISON_BLOCK(block);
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
      VDV_POISON_KEPT_BLOCK(block);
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
