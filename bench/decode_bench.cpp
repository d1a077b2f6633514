// Decode throughput of each method against zlib inflate on the same inputs.
// Prints Google Benchmark's lines, then a table of MB/s and the ratio to
// zlib per input. Throughput counts decoded (original) bytes.
//
// First it prints the peak memory of decoding blocks that expand without
// bound (a 180 KB lz77 block of 2 GB, an rle chain after huffman), each in a
// child process of its own.
#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/compression/Fixtures.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

using compression::Bytes;
using compression::StageKind;

Bytes TextLike(std::size_t size) {
    const std::string words[] = {"the", "setup", "program", "installs", "files", "into", "directory", "and",
                                 "registry", "values", "of", "Windows", "uninstall", "removes", "them", "again",
                                 "shortcut", "Start", "menu", "folder", "\r\n", "is", "a", "to", "with", "1999"};
    std::mt19937 rng(1);
    std::geometric_distribution<int> pick(0.15);
    Bytes b;
    while (b.size() < size) {
        const std::string& w = words[std::min<std::size_t>(pick(rng), std::size(words) - 1)];
        b.insert(b.end(), w.begin(), w.end());
        b.push_back(rng() % 12 == 0 ? ',' : ' ');
    }
    b.resize(size);
    return b;
}

// Program-like binary: small values, zero runs, repeated structures.
Bytes BinaryLike(std::size_t size) {
    std::mt19937 rng(2);
    Bytes b;
    while (b.size() < size) {
        switch (rng() % 4) {
        case 0: b.insert(b.end(), 4 + rng() % 60, 0); break;
        case 1:
            for (int i = 0; i < 16; ++i) b.push_back(static_cast<std::uint8_t>(rng() % 16));
            break;
        case 2: {
            const std::uint32_t v = rng() % 4096;
            for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (i % 4 * 8)));
            break;
        }
        default:
            for (int i = 0; i < 12; ++i) b.push_back(static_cast<std::uint8_t>(0x40 + rng() % 40));
        }
    }
    b.resize(size);
    return b;
}

// Already compressed: a deflate stream of text (near-uniform bytes).
Bytes AlreadyCompressed(std::size_t size) {
    const Bytes text = TextLike(size * 4);
    uLongf n = compressBound(static_cast<uLong>(text.size()));
    Bytes out(n);
    compress2(out.data(), &n, text.data(), static_cast<uLong>(text.size()), 9);
    out.resize(std::min<std::size_t>(n, size));
    return out;
}

struct Method {
    const char* name;
    std::vector<StageKind> stages;
};
const Method kMethods[] = {
    {"zlib", {StageKind::ZLib}},
    {"huffman", {StageKind::Huffman}},
    {"rle", {StageKind::RLE}},
    {"lz77", {StageKind::LZ77}},
    {"rle huffman", {StageKind::Huffman, StageKind::RLE}},
    {"lz77 rle huffman", {StageKind::Huffman, StageKind::LZ77, StageKind::RLE}},
    {"lzma", {StageKind::Lzma}},
};

struct Workload {
    std::vector<Bytes> chunks; // as they lie in the file
    std::size_t decodedBytes = 0;
};

Workload Prepare(const Method& method, const Bytes& input) {
    const Bytes file = *compression::encode::CompressFile(method.name, input);
    Workload w;
    w.decodedBytes = input.size();
    for (std::size_t at = 25; at < file.size();) {
        std::int32_t size = 0;
        compression::ReadInt32(file, static_cast<std::int64_t>(at + 24), size);
        w.chunks.emplace_back(file.begin() + at, file.begin() + at + 32 + size);
        at += 32 + size;
    }
    return w;
}

// Takes the decoded bytes and drops them, as a file write would.
struct DiscardingSink final : compression::ByteSink {
    std::uint64_t total = 0;
    bool put(compression::ByteView bytes) override {
        total += bytes.size();
        benchmark::DoNotOptimize(bytes.data());
        return true;
    }
};

// Through the chain the setup program runs: each stage hands its output on
// in pieces.
void DecodeMethod(benchmark::State& state, const Method& method, const Bytes& input) {
    const Workload w = Prepare(method, input);
    fakes::MemoryMachine machine;
    compression::RandomGenerator random;
    compression::Decompressor decompressor(machine.machine(), random, nullptr);
    Bytes buffer;
    for (auto _ : state) {
        for (const Bytes& chunk : w.chunks) {
            buffer.assign(chunk.begin(), chunk.end());
            std::int32_t consumed = 0;
            DiscardingSink sink;
            if (!decompressor.DecodeChunkTo(method.stages, buffer, consumed, sink)) state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(w.decodedBytes));
}

// Peak resident memory (KB) of a child process that runs `work`, and the
// bytes it decoded; the child's result is its exit status.
struct MemoryFigure {
    long peakKb = -1;
    bool ok = false;
};
MemoryFigure InChild(const std::function<bool()>& work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    MemoryFigure figure;
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        figure.peakKb = usage.ru_maxrss;
        figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return figure;
}

void PrintMemoryFigures() {
    using namespace fixtures;
    struct Case {
        const char* name;
        std::vector<StageKind> stages;
        Bytes chunk;
    };
    // 16,383 or 16,384 codes of a 128 KB entry: 2 GB less 128 KB, or one
    // byte more than the largest 32-bit size (fails when it gets there).
    Bytes rle = Concat({Int32(0), Bytes{0xAB}, Text("x"), Bytes{0xAB}});
    rle.insert(rle.end(), 1000000, 0xFE);
    rle.push_back(0);
    const Bytes decoded = Int32(2 + 254 * 1000000);
    std::copy(decoded.begin(), decoded.end(), rle.begin());
    std::vector<Case> cases;
    cases.push_back({"lz77, 16383 x 128 KB", {StageKind::LZ77}, Chunk(Lz77RepeatedEntry(128 * 1024, 16383, INT32_MAX))});
    cases.push_back({"lz77, 16384 x 128 KB", {StageKind::LZ77}, Chunk(Lz77RepeatedEntry(128 * 1024, 16384, INT32_MAX))});
    cases.push_back({"huffman then rle, 254 MB",
                     {StageKind::Huffman, StageKind::RLE},
                     *compression::encode::EncodeStageChunk(StageKind::Huffman, Chunk(rle))});

    const MemoryFigure idle = InChild([] { return true; });
    std::printf("peak memory of a decode (child process; %ld KB when it decodes nothing)\n", idle.peakKb);
    std::printf("%-26s %10s %14s %12s %s\n", "block", "block KB", "decoded MB", "peak KB", "result");
    for (Case& c : cases) {
        std::uint64_t total = 0;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        const MemoryFigure figure = InChild([&] {
            fakes::MemoryMachine machine;
            compression::RandomGenerator random;
            compression::Decompressor decompressor(machine.machine(), random, nullptr);
            DiscardingSink sink;
            std::int32_t consumed = 0;
            const bool ok = decompressor.DecodeChunkTo(c.stages, c.chunk, consumed, sink);
            (void)!write(pipeEnds[1], &sink.total, sizeof sink.total);
            return ok;
        });
        (void)!read(pipeEnds[0], &total, sizeof total);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::printf("%-26s %10zu %14.1f %12ld %s\n", c.name, c.chunk.size() / 1024, double(total) / 1048576.0,
                    figure.peakKb, figure.ok ? "decoded" : "failed");
    }
    std::printf("\n");
}

// Collects MB/s per benchmark for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> mbPerSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) mbPerSecond[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Before the inputs below exist, so the children start small.
    PrintMemoryFigures();
    constexpr std::size_t kSize = 4 * 1000 * 1000;
    const std::pair<const char*, Bytes> inputs[] = {
        {"text", TextLike(kSize)}, {"binary", BinaryLike(kSize)}, {"compressed", AlreadyCompressed(kSize)}};
    for (const auto& entry : inputs)
        for (const Method& method : kMethods) {
            const Bytes* input = &entry.second;
            benchmark::RegisterBenchmark((std::string("decode/") + entry.first + "/" + method.name).c_str(),
                                         [&method, input](benchmark::State& s) { DecodeMethod(s, method, *input); })
                ->Unit(benchmark::kMillisecond);
        }

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-12s %-18s %10s %10s %8s\n", "input", "method", "MB/s", "x zlib", "ratio");
    for (const auto& [inputName, input] : inputs) {
        const std::string prefix = std::string("decode/") + inputName + "/";
        const auto zlib = reporter.mbPerSecond.find(prefix + "zlib");
        for (const Method& method : kMethods) {
            const auto it = reporter.mbPerSecond.find(prefix + method.name);
            if (it == reporter.mbPerSecond.end()) continue;
            const Bytes file = *compression::encode::CompressFile(method.name, input);
            std::printf("%-12s %-18s %10.0f %10.2f %7.1f%%\n", inputName, method.name, it->second,
                        zlib != reporter.mbPerSecond.end() ? it->second / zlib->second : 0.0,
                        100.0 * double(file.size()) / double(input.size()));
        }
    }
    return 0;
}
