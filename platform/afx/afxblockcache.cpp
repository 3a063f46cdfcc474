#include "afx/afxblockcache.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif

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
  // Fresh blocks a helper thread has made and touched, ahead of a tree that is growing: the
  // system maps their pages there, on another processor, instead of in the tree's own thread
  // (a first tree of 100,000 items takes some 4,000 page faults, a fifth of its time).
  KeptBlock* ready = nullptr;
  std::size_t readyCount = 0;
  std::size_t wanted = 0;  // how many the helper keeps ready: doubles as a tree grows, at most kMaxReady
  // Made anew in the child of a fork, which has no helper waiting on it.
  std::condition_variable* wake = new std::condition_variable;
  bool helperStarted = false;
};

BlockCache& Cache() {
  static BlockCache* cache = new BlockCache;
  return *cache;
}

constexpr std::size_t kMaxKeptBlocks = kAfxBlockCacheBytes / kAfxBlockBytes;
constexpr std::size_t kMaxReady = 32;  // 2 MiB
constexpr std::size_t kPageBytes = 4096;

// The helper: makes blocks while fewer than wanted are ready, touching each page so that it is
// mapped. Runs for the rest of the process, asleep while enough are ready.
void MakeReadyBlocks() {
  BlockCache& cache = Cache();
  std::unique_lock<std::mutex> guard(cache.lock);
  for (;;) {
    cache.wake->wait(guard, [&] { return cache.readyCount < cache.wanted; });
    guard.unlock();
    void* block = nullptr;
    try {
      block = ::operator new(kAfxBlockBytes);
    } catch (const std::bad_alloc&) {
    }
    if (block) {
      for (std::size_t at = 0; at < kAfxBlockBytes; at += kPageBytes) static_cast<volatile char*>(block)[at] = 0;
    }
    guard.lock();
    if (!block) {
      cache.wanted = 0;  // no memory: the tree's own thread takes it the usual way, and fails there
      continue;
    }
    cache.ready = ::new (block) KeptBlock{cache.ready};
    ++cache.readyCount;
  }
}

#if !defined(_WIN32)
// A fork while the helper holds the lock would leave it held for ever in the child, which has no
// helper: the lock is held across every fork, and the child starts a helper of its own when a tree
// of its own grows. The blocks made ready stay the child's.
void LockBeforeFork() { Cache().lock.lock(); }
void UnlockInParent() { Cache().lock.unlock(); }
void UnlockInChild() {
  BlockCache& cache = Cache();
  cache.helperStarted = false;
  cache.wake = new std::condition_variable;  // the parent's may count a waiter that the child lacks
  cache.lock.unlock();
}
#endif

// Starts the helper; false when the system gives no thread. Called with the lock held.
bool StartHelper() {
#if !defined(_WIN32)
  static const bool forkHandled = pthread_atfork(LockBeforeFork, UnlockInParent, UnlockInChild) == 0;
  if (!forkHandled) return false;
#endif
  try {
    std::thread(MakeReadyBlocks).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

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
    // A tree is growing past what was kept: the helper makes the next blocks ahead of it.
    cache.wanted = std::min(std::max<std::size_t>(cache.wanted * 2, 4), kMaxReady);
    if (!cache.helperStarted) {
      cache.helperStarted = StartHelper();
      if (!cache.helperStarted) cache.wanted = 0;  // no thread: each block is made here
    }
    cache.wake->notify_one();
    if (KeptBlock* block = cache.ready) {
      cache.ready = block->next;
      --cache.readyCount;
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

std::size_t AfxReadyBlockCount() {
  BlockCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return cache.readyCount;
}
