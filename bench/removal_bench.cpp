// The uninstaller's folder list for a large log: 32,767 recorded files (the
// most a log holds) spread over a tree of 4,096 folders, closed over their
// ancestors and ordered longest first, as Uninstall_RemoveFolders does. Run
// with --benchmark_filter=Small to compare with the written procedure (a
// pass over all pairs, restarted after each addition), which only finishes
// on small lists.
#include "tests/unit/uninstaller/RemovalListsAsWritten.h"
#include "uninstaller/Removal.h"

#include <benchmark/benchmark.h>

namespace {

// Folders C:\App\d1\d2\...: four levels of eight names, only the deepest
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

using ListStep = void (*)(std::vector<RemovalListEntry>&);

// Closes and orders a fresh copy of the list of state.range(0) files in
// `folders` folders on every iteration.
void timeFolderList(benchmark::State& state, std::size_t folders, ListStep close, ListStep order) {
    const auto input = folderList(static_cast<std::size_t>(state.range(0)), folders);
    for (auto _ : state) {
        auto list = input;
        close(list);
        order(list);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_FolderList(benchmark::State& state) {
    timeFolderList(state, 4096, Uninstall_CloseAncestors, Uninstall_OrderLongestFirst);
}
BENCHMARK(BM_FolderList)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_FolderListSmall(benchmark::State& state) {
    timeFolderList(state, 64, Uninstall_CloseAncestors, Uninstall_OrderLongestFirst);
}
BENCHMARK(BM_FolderListSmall)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FolderListSmallAsWritten(benchmark::State& state) {
    timeFolderList(state, 64, removaltest::closeLiterally, removaltest::orderLiterally);
}
BENCHMARK(BM_FolderListSmallAsWritten)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
