#include "client/compression/Compression.h"

#include <cctype>
#include <cstring>

namespace compression {

std::optional<std::vector<StageKind>> StagesOfMethod(const std::string& method) {
    using enum StageKind;
    if (method == "huffman") return std::vector{Huffman};
    if (method == "rle") return std::vector{RLE};
    if (method == "rle huffman" || method == "huffman rle") return std::vector{Huffman, RLE};
    if (method == "lz77") return std::vector{LZ77};
    if (method == "lz77 rle huffman") return std::vector{Huffman, LZ77, RLE};
    if (method == "zlib") return std::vector{ZLib};
    return std::nullopt;
}

std::string MethodNameOfField(ByteView firstBytes) {
    std::string name;
    for (std::size_t i = 0; i < firstBytes.size() && i < kMethodFieldSize && firstBytes[i] != 0; ++i)
        name += static_cast<char>(std::tolower(firstBytes[i]));
    return name;
}

std::string GFCompression_GetDirectory(const std::string& path) {
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Decompressor::Decompressor(platform::Machine machine, client::RandomGenerator& random,
                           platform::CodecLibrary* library)
    : machine_(machine), random_(random),
      huffman_([this](const std::string& t) { showError(t); }, [this] { return GFCompression_CodecLibraryPresent(); },
               library),
      rle_([this](const std::string& t) { showError(t); }, [this] { return GFCompression_CodecLibraryPresent(); },
           library),
      lz77_([this](const std::string& t) { showError(t); }),
      zlib_([this](const std::string& t) { showError(t); }) {}

void Decompressor::showError(const std::string& text) {
    machine_.messages.show(text, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                           machine_.processes.program().applicationTitle);
}

bool Decompressor::GFCompression_CodecLibraryPresent() {
    std::string dir = machine_.shell.systemDirectory();
    if (const auto nul = dir.find('\0'); nul != std::string::npos) dir.resize(nul);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    const auto found = machine_.files.attributes(dir + "strcodec.dll");
    return found && !found->directory;
}

std::string Decompressor::GFCompression_GetTempFileName(const std::string& directory) {
    return client::MakeTempFileName(machine_.files, random_, directory);
}

Stage& Decompressor::stage(StageKind kind) {
    switch (kind) {
    case StageKind::Huffman: return huffman_;
    case StageKind::RLE: return rle_;
    case StageKind::LZ77: return lz77_;
    case StageKind::ZLib: break;
    }
    return zlib_;
}

bool Decompressor::DecodeChunk(const std::vector<StageKind>& stages, Bytes& buffer, std::int32_t& consumed) {
    bool first = true;
    for (StageKind kind : stages) {
        std::int32_t stageConsumed = 0;
        if (!stage(kind).Decompress(buffer, stageConsumed)) return false;
        if (first) consumed = stageConsumed;
        first = false;
    }
    return true;
}

bool Decompressor::GFCompression_DecompressFile(const std::string& path, bool keepTemporary,
                                                std::string& temporaryName) {
    platform::FileSystem& files = machine_.files;
    const auto attributes = path.empty() || path.back() == '\\' ? std::nullopt : files.attributes(path);
    if (!attributes || attributes->directory) {
        showError("internal error in GFCompression_DecompressFile(): file " + path + " not found !");
        return false;
    }
    auto input = files.openRead(path);
    if (!input) return false;
    std::uint8_t field[kMethodFieldSize] = {};
    const std::size_t fieldBytes = input->readAt(0, field);
    const auto stages = StagesOfMethod(MethodNameOfField(ByteView(field, fieldBytes)));
    if (!stages) return true;

    const std::string tempPath = GFCompression_GetTempFileName(GFCompression_GetDirectory(path));
    auto output = files.openWrite(tempPath);
    auto removeTemp = [&] {
        if (!tempPath.empty() && tempPath.back() != '\\' && files.attributes(tempPath)) files.deleteFile(tempPath);
    };
    auto fail = [&] {
        input.reset();
        if (output) output->close();
        output.reset();
        removeTemp();
        return false;
    };
    if (!output) return fail();

    const std::uint64_t fileLength = input->size();
    std::uint64_t position = kFirstChunkAt;
    Bytes buffer;
    for (int chunks = 0; chunks < kMaxChunks && position < fileLength; ++chunks) {
        const std::uint64_t window = std::min<std::uint64_t>(kWindowSize, fileLength - position);
        buffer.resize(static_cast<std::size_t>(window));
        if (input->readAt(position, buffer) != window) return fail();
        std::int32_t consumed = 0;
        if (!DecodeChunk(*stages, buffer, consumed)) return fail();
        if (!buffer.empty() && !output->write(buffer)) return fail();
        position += static_cast<std::uint64_t>(consumed);
    }
    input.reset();
    const bool written = output->close();
    output.reset();
    if (!written) {
        removeTemp();
        return false;
    }
    if (keepTemporary) {
        temporaryName = tempPath;
        return true;
    }
    if (!files.copyFile(tempPath, path, false))
        showError("internal error in GFCompression_DecompressFile(): FileCopy() failed !");
    removeTemp();
    return true;
}

} // namespace compression
