// Decode throughput of each method against zlib inflate on the same inputs.
// Prints Google Benchmark's lines, then a table of MB/s and the ratio to
// zlib per input. Throughput counts decoded (original) bytes.
#include "client/compression/Compression.h"
#include "client/compression/encode/Encoders.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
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

void DecodeMethod(benchmark::State& state, const Method& method, const Bytes& input) {
    const Workload w = Prepare(method, input);
    compression::HuffmanStage huffman;
    compression::RLEStage rle;
    compression::LZ77Stage lz77;
    compression::ZLibStage zlib;
    auto stageOf = [&](StageKind k) -> compression::Stage& {
        switch (k) {
        case StageKind::Huffman: return huffman;
        case StageKind::RLE: return rle;
        case StageKind::LZ77: return lz77;
        default: return zlib;
        }
    };
    Bytes buffer;
    for (auto _ : state) {
        for (const Bytes& chunk : w.chunks) {
            buffer.assign(chunk.begin(), chunk.end());
            std::int32_t consumed = 0;
            for (StageKind k : method.stages)
                if (!stageOf(k).Decompress(buffer, consumed)) state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(w.decodedBytes));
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
