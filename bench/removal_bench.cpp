// The uninstaller's folder list for a large log: 32,767 recorded files (the
// most a log holds) spread over a tree of 4,096 folders, closed over their
// ancestors and ordered longest first, as Uninstall_RemoveFolders does. Run
// with --benchmark_filter=Small to compare with the written procedure (a
// pass over all pairs, restarted after each addition), which only finishes
// on small lists.
#include "uninstaller/Removal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Folders C:\App\d1\d2\...: six levels of eight names, only the deepest
// recorded, plus the application folder itself.
std::vector<RemovalListEntry> folderList(std::size_t files, std::size_t folders) {
    std::vector<RemovalListEntry> list;
    for (std::size_t i = 0; i < files; ++i) {
        std::size_t n = i % folders;
        std::string text = "C:\\App\\";
        if (i % 16 != 0)
            for (int level = 0; level < 4; ++level, n /= 8) text += "folder" + std::to_string(n % 8) + "\\";
        list.push_back({0, text});
    }
    return list;
}

void closeLiterally(std::vector<RemovalListEntry>& list) {
restart:
    for (std::size_t j = 0; j < list.size(); ++j) {
        bool ancestor = false, parentThere = false;
        const std::string& text = list[j].Text;
        const std::string parent = text.empty() ? "" : Uninstall_GetDirectory(text.substr(0, text.size() - 1));
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i != j && list[i].Text.size() < text.size() && text.compare(0, list[i].Text.size(), list[i].Text) == 0)
                ancestor = true;
            if (list[i].Text == parent) parentThere = true;
        }
        if (ancestor && !parentThere) {
            list.push_back({0, parent});
            goto restart;
        }
    }
}

void orderLiterally(std::vector<RemovalListEntry>& list) {
    std::size_t k = 0;
    for (std::size_t m = 0;;) {
        m = 0;
        for (std::size_t i = k; i < list.size(); ++i) m = std::max(m, list[i].Text.size());
        if (m == 0) return;
        for (std::size_t p = k; p < list.size(); ++p)
            if (list[p].Text.size() == m) std::swap(list[k++], list[p]);
    }
}

void BM_FolderList(benchmark::State& state) {
    const auto input = folderList(static_cast<std::size_t>(state.range(0)), 4096);
    for (auto _ : state) {
        auto list = input;
        Uninstall_CloseAncestors(list);
        Uninstall_OrderLongestFirst(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_FolderList)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_FolderListSmall(benchmark::State& state) {
    const auto input = folderList(static_cast<std::size_t>(state.range(0)), 64);
    for (auto _ : state) {
        auto list = input;
        Uninstall_CloseAncestors(list);
        Uninstall_OrderLongestFirst(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_FolderListSmall)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FolderListSmallAsWritten(benchmark::State& state) {
    const auto input = folderList(static_cast<std::size_t>(state.range(0)), 64);
    for (auto _ : state) {
        auto list = input;
        closeLiterally(list);
        orderLiterally(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_FolderListSmallAsWritten)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
