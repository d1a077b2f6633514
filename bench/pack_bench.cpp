// Record search in a pack: the block reader against reading one byte per
// call, as the format's rule is written. A pack of 64 records with 256 KiB
// of data each, in memory; every record is looked for from the end of the
// previous record's data, as the extractor does.
#include "client/pack/PackLayout.h"
#include "client/pack/PackWriter.h"
#include "client/pack/StoredTexts.h"
#include "tests/fakes/MemoryMachine.h"

#include <benchmark/benchmark.h>

namespace {

const std::string kPath = "C:\\P\\pack.bin";

struct PackFile {
    fakes::MemoryFileSystem files;
    std::vector<std::int32_t> searchStarts;
    PackFile() {
        pack::PackWriter w;
        std::vector<std::uint8_t> data(256 * 1024);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>('a' + i % 26);
        for (int i = 0; i < 64; ++i) w.writeFile("%userdir%\\file" + std::to_string(i) + ".bin", data);
        files.addFile(kPath, w.bytes());
        std::int32_t position = 1;
        for (;;) {
            const auto r = pack::SPackC_ReadRecord(files, kPath, position, pack::stored::kPackTag);
            if (r.recordText.empty()) break;
            searchStarts.push_back(position);
            position = r.recordEnd + 1 + static_cast<std::int32_t>(data.size());
        }
    }
};

// One readAt call per byte, as the rule reads.
pack::RecordRead readOneByteAtATime(platform::FileSystem& files, const std::string& path, std::int32_t position,
                                    const std::string& storedTag) {
    auto file = files.openRead(path);
    const auto len = static_cast<std::int64_t>(file->size());
    auto byteAt = [&](std::int64_t p) {
        std::uint8_t b = 0;
        return file->readAt(static_cast<std::uint64_t>(p - 1), {&b, 1}) == 1 ? static_cast<int>(b) : -1;
    };
    const std::string tag = "'" + storedTag + "'";
    std::int64_t pos = std::clamp<std::int64_t>(position, 1, len), q = 0;
    while (pos <= len && q == 0) {
        if (byteAt(pos) != '<') { ++pos; continue; }
        bool equal = true;
        for (std::size_t i = 0; i < tag.size() && equal; ++i)
            equal = byteAt(pos + 1 + static_cast<std::int64_t>(i)) == static_cast<unsigned char>(tag[i]);
        if (equal) q = pos; else pos += 1 + static_cast<std::int64_t>(tag.size());
    }
    pack::RecordRead out;
    if (q == 0) return out;
    for (std::int64_t r = q; r <= len; ++r) {
        const int c = byteAt(r);
        out.recordText.push_back(static_cast<char>(c));
        if (c == '>') {
            out.recordStart = static_cast<std::int32_t>(q);
            out.recordEnd = static_cast<std::int32_t>(r);
            return out;
        }
    }
    return {};
}

void BM_ReadRecordBlocks(benchmark::State& state) {
    PackFile pack;
    for (auto _ : state)
        for (std::int32_t start : pack.searchStarts)
            benchmark::DoNotOptimize(pack::SPackC_ReadRecord(pack.files, kPath, start, pack::stored::kPackTag));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pack.searchStarts.size()));
}
BENCHMARK(BM_ReadRecordBlocks);

void BM_ReadRecordByteByByte(benchmark::State& state) {
    PackFile pack;
    for (auto _ : state)
        for (std::int32_t start : pack.searchStarts)
            benchmark::DoNotOptimize(readOneByteAtATime(pack.files, kPath, start, pack::stored::kPackTag));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pack.searchStarts.size()));
}
BENCHMARK(BM_ReadRecordByteByByte);

// A search that has to cross data with no record in it: 16 MiB of gap.
void BM_SearchAcrossGap(benchmark::State& state) {
    fakes::MemoryFileSystem files;
    std::string bytes(16 << 20, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = '<'; // "<" that start no record
    bytes += pack::PackRecord_Encode(811, "found.exe", "");
    files.addFile(kPath, bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(pack::SPackC_ReadRecord(files, kPath, 1, pack::stored::kPackTag));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SearchAcrossGap);

void BM_SearchAcrossGapByteByByte(benchmark::State& state) {
    fakes::MemoryFileSystem files;
    std::string bytes(16 << 20, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = '<';
    bytes += pack::PackRecord_Encode(811, "found.exe", "");
    files.addFile(kPath, bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(readOneByteAtATime(files, kPath, 1, pack::stored::kPackTag));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SearchAcrossGapByteByByte)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
