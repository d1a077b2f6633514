// The whole-file routine on any file content, on the in-memory machine; the
// file must stay unchanged unless the call reports success, and no
// temporary file may be left behind.
#include "client/compression/Compression.h"
#include "tests/fakes/MemoryMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The lz77 index stream outlives a file, so one machine and one
    // decompressor serve the whole run.
    static fakes::MemoryMachine m;
    static compression::RandomGenerator random;
    static compression::Decompressor d(m.machine(), random, nullptr);
    static bool ready = (m.files.addDirectory("C:\\F"), true);
    (void)ready;

    const compression::Bytes content(data, data + size);
    m.files.addFile("C:\\F\\in.dat", content);
    std::string temp;
    const bool ok = d.GFCompression_DecompressFile("C:\\F\\in.dat", false, temp);
    if (!ok && m.files.fileBytes("C:\\F\\in.dat") != content) __builtin_trap();
    for (const auto& p : m.files.allPaths())
        if (p.ends_with(".TMP")) __builtin_trap();
    m.messages.shown.clear();
    return 0;
}
