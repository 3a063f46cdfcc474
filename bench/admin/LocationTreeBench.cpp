// The location tree on a catalogue of 200 countries x 20 provinces x 25 cities (100,000 cities),
// ids sequential in the order the rows were written (as a catalogue filled by the store or by an
// import has them), in the store's own journal mode (WAL) and synchronous setting (FULL, SQLite's
// default): its build beside the raw floor (the same three ordered queries read with plain sqlite3
// on the same file, in the same run), the statements the build runs, and the memory of the built
// tree.
//
// Counters of BM_TreeBuildBesideRawRead: ratio = build time / raw read time (target at most 1.2),
// store_ratio = the same queries read through the record store without building nodes / raw
// (both also as *_fastest: the fastest iteration of each, less disturbed by a busy machine),
// statements = statements one build runs, bytes_per_node = heap bytes of the tree per node beyond
// the heap blocks of the names (target at most 200), measured with the replaced operator new
// below (usable size of each block) and, as a cross-check, mallinfo2 (bytes_per_node_mallinfo);
// the blocks of the block cache that the measured build reused count as whole blocks
// (cached_blocks_taken).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxblockcache.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/StatementTrace.h"
#include "support/GeneratedCatalogue.h"
#include "support/RawLocationScans.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

// --- Heap accounting: live bytes of blocks made by operator new ---------------------------------

namespace {
// Counting is on only while the memory of one tree is measured, so that timings see the plain
// allocator. Blocks are counted by their usable size, whether they were counted when made or not,
// so only a balance taken across a span with counting on means anything.
std::atomic<bool> g_countHeap{false};
std::atomic<long long> g_liveHeapBytes{0};

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  if (g_countHeap.load(std::memory_order_relaxed)) {
    g_liveHeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  }
  return block;
}
void CountedFree(void* block) noexcept {
  if (!block) return;
  if (g_countHeap.load(std::memory_order_relaxed)) {
    g_liveHeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  }
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

namespace {

constexpr int kCountries = 200;
constexpr int kProvincesPerCountry = 20;
constexpr int kCitiesPerProvince = 25;
constexpr long long kNodes = 1 + kCountries + kCountries * kProvincesPerCountry +
                             static_cast<long long>(kCountries) * kProvincesPerCountry * kCitiesPerProvince;

constexpr double kTargetRatio = 1.2;

using Node = CVODiduvorDataAdmin::tagCityNode;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_admin: %s\n", what);
    std::exit(1);
  }
}

// The catalogue file, made once per process: tables by the settings, rows by plain sqlite3.
const vdvbench::GeneratedCatalogue& TheCatalogue() {
  static const vdvbench::GeneratedCatalogue catalogue({.countries = kCountries,
                                                       .provincesPerCountry = kProvincesPerCountry,
                                                       .citiesPerProvince = kCitiesPerProvince,
                                                       .ids = vdvbench::IdOrder::Sequential});
  return catalogue;
}

// The same three queries through the record store's recordset, every id and name read as the
// build reads them, without building nodes: what the record store alone costs.
long long RecordStoreRead(long long& checksum) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  const CString queries[3] = {
      "select Id,Name from " + settings->GetCountryTableName() + " order by Id",
      "select Id,CId,Name from " + settings->GetProvinceTableName() + " order by CId,Id",
      "select Id,PId,Name from " + settings->GetCityTableName() + " order by PId,Id",
  };
  long long rows = 0;
  for (const CString& sql : queries) {
    Ostrel::CADORecordset rs(settings->GetLoadParamDatabase());
    Check(rs.Open(sql) != 0, "record store query");
    const int nameColumn = rs.GetFieldCount() - 1;
    for (; !rs.IsEOF(); rs.MoveToNext()) {
      long id = 0;
      long parent = 0;
      CString name;
      rs.ReadFieldAt(0, id);
      if (nameColumn == 2) rs.ReadFieldAt(1, parent);
      rs.ReadFieldAt(nameColumn, name);
      checksum += id + parent + name.GetLength();
      ++rows;
    }
  }
  return rows;
}

long long CountNodes(const Node* node) {
  long long count = 1;
  for (const Node* child : node->Children) count += CountNodes(child);
  return count;
}

// Heap bytes of the names that do not fit in the string object itself.
long long NameHeapBytes(const Node* node) {
  long long bytes = 0;
  const std::string& name = node->NodeName.str();
  if (name.capacity() > std::string().capacity()) {
    bytes += static_cast<long long>(malloc_usable_size(const_cast<char*>(name.data())));
  }
  for (const Node* child : node->Children) bytes += NameHeapBytes(child);
  return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_RawRead(benchmark::State& state) {
  vdvbench::RawLocationScans reader(TheCatalogue().Path());
  long long checksum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(reader.Read(checksum));
  state.counters["rows"] = static_cast<double>(reader.Read(checksum));
}

void BM_GetCityNodes(benchmark::State& state) {
  TheCatalogue();
  CVODiduvorDataAdmin admin;
  for (auto _ : state) benchmark::DoNotOptimize(admin.GetCityNodes(1));
  state.counters["nodes"] = static_cast<double>(CountNodes(admin.GetCityNodes(0)));
}

// Raw read and build alternate in each iteration, so that both see the same machine state.
void BM_TreeBuildBesideRawRead(benchmark::State& state) {
  vdvbench::RawLocationScans reader(TheCatalogue().Path());
  CVODiduvorDataAdmin admin;
  admin.GetCityNodes(1);  // warm: page cache and prepared statements
  long long checksum = 0;
  double rawSeconds = 0.0;
  double storeSeconds = 0.0;
  double treeSeconds = 0.0;
  double rawFastest = 1e9;
  double storeFastest = 1e9;
  double treeFastest = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(reader.Read(checksum));
    auto afterRaw = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RecordStoreRead(checksum));
    auto afterStore = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(admin.GetCityNodes(1));
    auto end = std::chrono::steady_clock::now();
    rawSeconds += Seconds(afterRaw - start);
    storeSeconds += Seconds(afterStore - afterRaw);
    treeSeconds += Seconds(end - afterStore);
    rawFastest = std::min(rawFastest, Seconds(afterRaw - start));
    storeFastest = std::min(storeFastest, Seconds(afterStore - afterRaw));
    treeFastest = std::min(treeFastest, Seconds(end - afterStore));
    state.SetIterationTime(Seconds(afterRaw - start) + Seconds(end - afterStore));
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = rawSeconds / iterations * 1e3;
  state.counters["store_ms"] = storeSeconds / iterations * 1e3;
  state.counters["tree_ms"] = treeSeconds / iterations * 1e3;
  state.counters["ratio"] = treeSeconds / rawSeconds;
  state.counters["store_ratio"] = storeSeconds / rawSeconds;
  // The fastest run of each: less disturbed by other work on the machine.
  state.counters["ratio_fastest"] = treeFastest / rawFastest;
  state.counters["store_ratio_fastest"] = storeFastest / rawFastest;
  state.counters["target"] = kTargetRatio;
  vdvbench::RecordTarget("location tree build GetCityNodes(1) (100,000 cities, sequential ids) vs the raw scans",
                         treeSeconds / rawSeconds, kTargetRatio);

  // Statements of one build.
  long long statements = 0;
  Ostrel::SetStatementObserver([&](std::string_view) { ++statements; });
  admin.GetCityNodes(1);
  Ostrel::SetStatementObserver({});
  state.counters["statements"] = static_cast<double>(statements);

  // Memory of one tree: a second administrator builds while the first keeps its tree, so the
  // record store's caches are warm and only the new tree remains live afterwards.
  // Nothing is freed during the build that was made before it, so the balance is the tree's.
  // Blocks the build takes from the block cache were allocated before and are not counted by
  // the heap balance: they are added as whole blocks.
  malloc_trim(0);
  const std::size_t cachedBefore = AfxCachedBlockCount();
  g_countHeap = true;
  const long long heapBefore = g_liveHeapBytes.load();
  const std::size_t mallinfoBefore = mallinfo2().uordblks;
  CVODiduvorDataAdmin second;
  const Node* root = second.GetCityNodes(1);
  const long long heapAfter = g_liveHeapBytes.load();
  const std::size_t mallinfoAfter = mallinfo2().uordblks;
  g_countHeap = false;
  const std::size_t cachedAfter = AfxCachedBlockCount();
  const long long cachedBytesTaken =
      cachedBefore > cachedAfter ? static_cast<long long>((cachedBefore - cachedAfter) * kAfxBlockBytes) : 0;
  const long long nodes = CountNodes(root);
  const long long names = NameHeapBytes(root);
  Check(nodes == kNodes, "the tree does not hold the whole catalogue");
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["bytes_per_node"] =
      static_cast<double>(heapAfter - heapBefore + cachedBytesTaken - names) / static_cast<double>(nodes);
  state.counters["bytes_per_node_mallinfo"] = (static_cast<double>(mallinfoAfter) - static_cast<double>(mallinfoBefore) +
                                               static_cast<double>(cachedBytesTaken) - static_cast<double>(names)) /
                                              static_cast<double>(nodes);
  state.counters["cached_blocks_taken"] = static_cast<double>(cachedBefore - std::min(cachedBefore, cachedAfter));
  state.counters["name_heap_bytes"] = static_cast<double>(names);
  vdvbench::RecordTarget("location tree memory per node, beyond the names' own heap blocks",
                         state.counters["bytes_per_node"], 200.0, " bytes");
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCityNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBuildBesideRawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

VDV_BENCHMARK_MAIN();
