// The cost of the setup program's checks: CRC-32C over memory, and the
// check of a whole 200 MB pack (40 files of 5 MB, as the install benchmark
// installs) behind a program image, read from a file on disk through the
// same file interface the programs use. The file was just written, so it
// comes from the page cache, as a setup file does right after its download.
#include "client/pack/PackChecks.h"
#include "client/pack/PackWriter.h"
#include "shared/base/Crc32c.h"
#include "shared/platform/host/HostFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::vector<std::uint8_t> someBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return v;
}

void BM_Crc32c(benchmark::State& state) {
    const auto data = someBytes(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) benchmark::DoNotOptimize(shared::crc32c(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32c)->Arg(4 * 1024)->Arg(1024 * 1024);

struct SetupFile {
    std::string path = (std::filesystem::temp_directory_path() / "check-bench-setup.exe").string();
    std::size_t size = 0;
    SetupFile() {
        pack::PackWriter w(pack::PackChecks::Crc32c);
        for (int i = 0; i < 40; ++i)
            w.writeFile("%userdir%\\file" + std::to_string(i) + ".bin", someBytes(5 * 1024 * 1024, static_cast<std::uint32_t>(i)));
        const auto packBytes = w.sealed();
        const auto image = someBytes(100000, 99); // inside the marker window
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.write(reinterpret_cast<const char*>(packBytes.data()), static_cast<std::streamsize>(packBytes.size()));
        size = image.size() + packBytes.size();
    }
    ~SetupFile() { std::remove(path.c_str()); }
};

void BM_VerifyWholePack200MB(benchmark::State& state) {
    static SetupFile setup;
    platform::HostFileSystem files;
    for (auto _ : state) {
        const auto verdict = pack::Pack_Verify(files, setup.path);
        if (verdict.state != pack::PackState::Whole) state.SkipWithError("the pack is not whole");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.size));
}
BENCHMARK(BM_VerifyWholePack200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
