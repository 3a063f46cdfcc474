// The tree control with the manager's catalogue size: inserting and walking 100,000 items, beside
// the floor of the same work on a plain vector of the same texts. Per-item cost should stay flat
// from 10,000 to 200,000 items (no linear work per insert) and within a small factor of the floor.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "afx/afxtree.h"

namespace {

// Texts of a four-level catalogue: 1 root, 10 countries, 30 provinces each, the rest cities.
std::vector<CString> CityNames(int count) {
  std::vector<CString> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(FormatString("城市%d", i));
  return names;
}

void FillTree(CTreeCtrl& tree, const std::vector<CString>& names) {
  HTREEITEM root = tree.InsertItem("*全部地区*", TVI_ROOT, TVI_LAST);
  constexpr int kCountries = 10;
  constexpr int kProvincesPerCountry = 30;
  std::vector<HTREEITEM> provinces;
  for (int c = 0; c < kCountries; ++c) {
    HTREEITEM country = tree.InsertItem(FormatString("国家%d", c), root, TVI_LAST);
    for (int p = 0; p < kProvincesPerCountry; ++p) provinces.push_back(tree.InsertItem("省份", country, TVI_LAST));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    HTREEITEM city = tree.InsertItem(names[i], provinces[i % provinces.size()], TVI_LAST);
    tree.SetItemData(city, i);
  }
}

// Visits every item depth first through the control's navigation; returns the sum of item data.
std::uintptr_t WalkTree(const CTreeCtrl& tree) {
  std::uintptr_t sum = 0;
  std::vector<HTREEITEM> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    for (; item; item = tree.GetNextSiblingItem(item)) {
      sum += tree.GetItemData(item);
      if (HTREEITEM child = tree.GetChildItem(item)) pending.push_back(child);
    }
  }
  return sum;
}

void BM_TreeInsert(benchmark::State& state) {
  std::vector<CString> names = CityNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CTreeCtrl tree;
    FillTree(tree, names);
    benchmark::DoNotOptimize(tree.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Heap held by a filled tree, per item (bytes).
  std::size_t before = mallinfo2().uordblks;
  {
    CTreeCtrl tree;
    FillTree(tree, names);
    state.counters["heap_bytes_per_item"] =
        static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(tree.GetCount());
  }
}

// Floor: the same texts copied into a vector with a parent index each.
void BM_FloorVectorInsert(benchmark::State& state) {
  std::vector<CString> names = CityNames(static_cast<int>(state.range(0)));
  struct Row {
    CString text;
    std::uintptr_t data;
    std::size_t parent;
  };
  for (auto _ : state) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < names.size(); ++i) rows.push_back({names[i], i, i % 300});
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeWalk(benchmark::State& state) {
  CTreeCtrl tree;
  FillTree(tree, CityNames(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(WalkTree(tree));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FloorVectorWalk(benchmark::State& state) {
  std::vector<std::uintptr_t> data(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = i;
  for (auto _ : state) {
    std::uintptr_t sum = 0;
    for (std::uintptr_t d : data) sum += d;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TreeInsert)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorVectorInsert)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeWalk)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorVectorWalk)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
