// Decodes files of every method that uses the codec library, on the real
// machine, and checks which library (if any) was loaded.
// Usage: codec_library_check builtin|library|incomplete
#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "win32/platform/Win32CodecLibrary.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Counts failed checks; main's exit code is nonzero when any failed.
int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

// 4956 bytes: 4000 of repeated text, a run of 700 'z', then each byte value 0 to 255 once.
compression::Bytes Sample() {
    compression::Bytes b;
    const std::string words = "setup installs files; setup removes files again. ";
    for (int i = 0; i < 4000; ++i) b.push_back(static_cast<std::uint8_t>(words[i % words.size()]));
    b.insert(b.end(), 700, 'z');
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

std::string LoadedLibraryPath() {
    // Only looks for a module of that name already loaded in this process; it never loads one.
    HMODULE module = GetModuleHandleA("strcodec.dll");
    if (!module) return {};
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    // With no argument the mode is empty. That counts as neither builtin nor incomplete, so the
    // library is expected present and loaded from the system directory.
    const std::string mode = argc > 1 ? argv[1] : "";
    win32::Win32Machine machine;
    win32::Win32CodecLibrary library;
    compression::RandomGenerator random;
    compression::Decompressor decompressor(machine.machine(), random, &library);

    const std::string dir = "C:\\codec-check";
    // The result is ignored; an existing directory serves as well.
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string path = dir + "\\data.bin";
    const compression::Bytes sample = Sample();

    // Every mode except builtin expects the library present.
    Check(decompressor.GFCompression_CodecLibraryPresent() == (mode != "builtin"), mode + ": library presence");
    for (const char* method : {"huffman", "rle", "rle huffman", "lz77 rle huffman"}) {
        const auto file = compression::encode::CompressFile(method, sample);
        {
            auto out = machine.files.openWrite(path);
            out->write(*file);
            out->close();
        }
        std::string temp;
        // Decompresses in place; the file at the same path is read back afterwards to compare.
        const bool ok = decompressor.GFCompression_DecompressFile(path, false, temp);
        const auto in = machine.files.openRead(path);
        // Sized from the file as it now is: decoded on success, untouched on failure.
        compression::Bytes result(static_cast<std::size_t>(in->size()));
        in->readAt(0, result);
        // Without GetCompressionByteString every method with an rle stage
        // fails and leaves the file as it was.
        const bool expectFailure = mode == "incomplete" && std::string(method) != "huffman";
        if (expectFailure) {
            Check(!ok && result == *file, mode + ": " + method + " fails, file unchanged");
        } else {
            Check(ok && result == sample, mode + ": " + method + " decodes to the original bytes");
        }
    }
    const std::string loaded = LoadedLibraryPath();
    if (mode == "builtin") {
        // In builtin mode the decoding must not have loaded the library at all.
        Check(loaded.empty(), "builtin: no codec library loaded");
    } else {
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        const std::string expected = std::string(system) + "\\strcodec.dll";
        // lstrcmpiA ignores letter case, so a system directory reported in different case still
        // matches.
        Check(lstrcmpiA(loaded.c_str(), expected.c_str()) == 0,
              mode + ": library loaded from the system directory (" + loaded + ")");
    }
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
