/*
 * Maps the method name at the start of a file to a list of decoding stages and runs each chunk
 * through that chain. The first stage decodes the chunk, and each later stage takes the previous
 * stage's output as it arrives. Decompressor owns one object per stage, so any state a stage keeps
 * lasts across chunks and files. BeginFile must come before a file's chunks and EndFile after
 * them. GFCompression_DecompressFile decodes read windows into a temporary file in the same
 * directory, and replaces the original only once every chunk, EndFile and the close have
 * succeeded.
 */
#include "client/compression/Compression.h"

#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"

#include <algorithm>
#include <cstring>

namespace compression {

// The list is in decode order, the first entry decoding the chunk itself, whatever the word order
// of the name: both "rle huffman" and "huffman rle" give Huffman then RLE.
std::optional<std::vector<StageKind>> StagesOfMethod(const std::string& method) {
    using enum StageKind;
    if (method == "huffman") return std::vector{Huffman};
    if (method == "rle") return std::vector{RLE};
    if (method == "rle huffman" || method == "huffman rle") return std::vector{Huffman, RLE};
    if (method == "lz77") return std::vector{LZ77};
    if (method == "lz77 rle huffman") return std::vector{Huffman, LZ77, RLE};
    if (method == "zlib") return std::vector{ZLib};
    if (method == "lzma") return std::vector{Lzma};
    return std::nullopt;
}

std::string MethodNameOfField(ByteView firstBytes) {
    std::string name;
    // Stops at the field size, the end of the bytes given, or the first NUL, so "ZLIB\0…" gives
    // "zlib".
    for (std::size_t i = 0; i < firstBytes.size() && i < kMethodFieldSize && firstBytes[i] != 0; ++i)
        name += shared::lowerLetter(static_cast<char>(firstBytes[i]));
    return name;
}

std::string GFCompression_GetDirectory(const std::string& path) {
    return shared::directoryOfPath(path);
}

// Only huffman and rle get the codec library and the presence check; every stage reports errors
// through this object's showError, since the lambdas hold this.
Decompressor::Decompressor(platform::Machine machine, compression::RandomGenerator& random,
                           platform::CodecLibrary* library)
    : machine_(machine), random_(random),
      huffman_([this](const std::string& t) { showError(t); }, [this] { return GFCompression_CodecLibraryPresent(); },
               library),
      rle_([this](const std::string& t) { showError(t); }, [this] { return GFCompression_CodecLibraryPresent(); },
           library),
      lz77_([this](const std::string& t) { showError(t); }),
      zlib_([this](const std::string& t) { showError(t); }), lzma_([this](const std::string& t) { showError(t); }) {}

void Decompressor::showError(const std::string& text) {
    machine_.messages.show(text, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                           machine_.processes.program().applicationTitle);
}

bool Decompressor::GFCompression_CodecLibraryPresent() {
    std::string dir = machine_.shell.systemDirectory();
    // The system directory string may carry NULs; cut at the first so the DLL name is not appended
    // after one.
    if (const auto nul = dir.find('\0'); nul != std::string::npos) dir.resize(nul);
    dir = shared::withBackslash(std::move(dir));
    const auto found = machine_.files.attributes(dir + "strcodec.dll");
    return found && !found->directory;
}

std::string Decompressor::GFCompression_GetTempFileName(const std::string& directory) {
    return compression::MakeTempFileName(machine_.files, random_, directory);
}

// ZLib, and any value outside the enum, falls through to zlib_.
Stage& Decompressor::stage(StageKind kind) {
    switch (kind) {
    case StageKind::Huffman: return huffman_;
    case StageKind::RLE: return rle_;
    case StageKind::LZ77: return lz77_;
    case StageKind::Lzma: return lzma_;
    case StageKind::ZLib: break;
    }
    return zlib_;
}

// Example with capacities {100, 300, 200} and least 150: 300 replaces 100, then 200 replaces 300
// as the smaller one that still fits, so 200 is lent. With least 500, 300 is lent as the largest.
// An empty pool lends an empty buffer, which the caller must size.
Bytes Decompressor::LendBuffer(std::size_t least) {
    if (spare_.empty()) return {};
    std::size_t best = 0;
    for (std::size_t i = 1; i < spare_.size(); ++i) {
        const std::size_t have = spare_[i].capacity(), chosen = spare_[best].capacity();
        // The smallest that is large enough, else the largest.
        if (chosen < least ? have > chosen : have >= least && have < chosen) best = i;
    }
    Bytes buffer = std::move(spare_[best]);
    spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(best));
    return buffer;
}

// Buffers without capacity are not kept. The pool holds at most four, and a fifth pushes out the
// one with the smallest capacity, which may be the one just added.
void Decompressor::KeepBuffer(Bytes&& buffer) {
    // A file's output block and its input: a few are enough however
    // files nest (a solid block's files inside the block's own).
    if (buffer.capacity() == 0) return;
    spare_.push_back(std::move(buffer));
    if (spare_.size() <= 4) return;
    const auto smallest = std::min_element(spare_.begin(), spare_.end(), [](const Bytes& a, const Bytes& b) {
        return a.capacity() < b.capacity();
    });
    spare_.erase(smallest);
}

void Decompressor::BeginFile(const std::vector<StageKind>& stages) {
    for (StageKind kind : stages) stage(kind).BeginFile();
}

bool Decompressor::EndFile(const std::vector<StageKind>& stages) {
    bool ended = true;
    // EndFile is called before the && so that every stage's EndFile runs even after one has
    // failed.
    for (StageKind kind : stages) ended = stage(kind).EndFile() && ended;
    return ended;
}

template <class Decode>
bool Decompressor::decodeChain(const std::vector<StageKind>& stages, ByteSink& out, Decode decodeFirst) {
    if (stages.empty()) return false;
    // Built from the last stage back: each later stage takes the output of
    // the one before it as its input.
    std::vector<std::unique_ptr<StageInput>> inputs;
    ByteSink* next = &out;
    // For stages {Huffman, RLE} this builds one input, RLE's, writing to out, and Huffman then
    // decodes into it.
    for (std::size_t i = stages.size(); i-- > 1;) {
        inputs.push_back(stage(stages[i]).OpenInput(*next));
        next = inputs.back().get();
    }
    if (!decodeFirst(stage(stages.front()), *next)) return false;
    // Finished from the second stage's input on, so each stage's output reaches the next stage
    // before that stage is finished.
    for (auto input = inputs.rbegin(); input != inputs.rend(); ++input)
        if (!(*input)->finish()) return false;
    return true;
}

bool Decompressor::DecodeChunkTo(const std::vector<StageKind>& stages, Bytes& buffer, std::int32_t& consumed,
                                 ByteSink& out) {
    return decodeChain(stages, out, [&](Stage& first, ByteSink& into) { return first.DecodeTo(buffer, consumed, into); });
}

bool Decompressor::DecodeChunkFrom(const std::vector<StageKind>& stages, ByteView chunk, std::int32_t& consumed,
                                   ByteSink& out) {
    return decodeChain(stages, out, [&](Stage& first, ByteSink& into) { return first.DecodeFrom(chunk, consumed, into); });
}

// buffer is replaced only on success; on failure it is left as the stage left it.
bool Decompressor::DecodeChunk(const std::vector<StageKind>& stages, Bytes& buffer, std::int32_t& consumed) {
    Bytes decoded;
    CollectingSink sink(decoded);
    if (!DecodeChunkTo(stages, buffer, consumed, sink)) return false;
    buffer = std::move(decoded);
    return true;
}

namespace {

// Hands each decoded piece straight to the temporary file.
class FileSink final : public ByteSink {
public:
    explicit FileSink(platform::OutputFile& file) : file_(file) {}
    bool put(ByteView bytes) override { return file_.write(bytes); }

private:
    platform::OutputFile& file_;
};

} // namespace

bool Decompressor::GFCompression_DecompressFile(const std::string& path, bool keepTemporary,
                                                std::string& temporaryName) {
    platform::FileSystem& files = machine_.files;
    // An empty path, or one ending in a backslash, counts as not found without asking the file
    // system.
    const auto attributes = path.empty() || shared::endsWithBackslash(path) ? std::nullopt : files.attributes(path);
    if (!attributes || attributes->directory) {
        showError("internal error in GFCompression_DecompressFile(): file " + path + " not found !");
        return false;
    }
    auto input = files.openRead(path);
    if (!input) return false;
    std::uint8_t field[kMethodFieldSize] = {};
    const std::size_t fieldBytes = input->readAt(0, field);
    const auto stages = StagesOfMethod(MethodNameOfField(ByteView(field, fieldBytes)));
    // A file whose first bytes name no method is left untouched and counts as success.
    if (!stages) return true;

    // Created, never opened: a name already taken (a planted link) is
    // passed over for the next.
    compression::TempFile temp = compression::CreateTempFile(files, random_, GFCompression_GetDirectory(path));
    // Releases the handle first, then deletes only if the path names an existing entry.
    auto removeTemp = [&] {
        temp.file.reset();
        if (!temp.path.empty() && !shared::endsWithBackslash(temp.path) && files.attributes(temp.path))
            files.deleteFile(temp.path);
    };
    auto fail = [&] {
        input.reset();
        if (temp.file) temp.file->close();
        removeTemp();
        return false;
    };
    if (!temp.file) return fail();

    const std::uint64_t fileLength = input->size();
    std::uint64_t position = kFirstChunkAt;
    Bytes buffer;
    FileSink output(*temp.file);
    BeginFile(*stages);
    // Example: in a 2,000,000-byte file the first window is 1,034,240 bytes at offset 25; a chunk
    // that consumes 600,032 bytes puts the next window at 600,057. Bytes beyond kMaxChunks chunks
    // are not decoded.
    for (int chunks = 0; chunks < kMaxChunks && position < fileLength; ++chunks) {
        const std::uint64_t window = std::min<std::uint64_t>(kWindowSize, fileLength - position);
        buffer.resize(static_cast<std::size_t>(window));
        // A short read of a window fails the whole file.
        if (input->readAt(position, buffer) != window) return fail();
        std::int32_t consumed = 0;
        if (!DecodeChunkTo(*stages, buffer, consumed, output)) return fail();
        position += static_cast<std::uint64_t>(consumed);
    }
    if (!EndFile(*stages)) return fail();
    input.reset();
    // No flush: every file decoded here is one of the run's own (a file
    // staged under a temporary name, the setup's script), which a run that
    // fails removes; the replacement itself is one rename.
    const bool written = temp.file->close();
    temp.file.reset();
    if (!written) {
        removeTemp();
        return false;
    }
    // The decoded file stays under its temporary name for the caller, and the original is left as
    // it was.
    if (keepTemporary) {
        temporaryName = temp.path;
        return true;
    }
    // When the replacement fails, the temporary file is removed and the original stays.
    if (!files.replaceFile(temp.path, path)) {
        showError("internal error in GFCompression_DecompressFile(): FileCopy() failed !");
        removeTemp();
        return false;
    }
    return true;
}

} // namespace compression
