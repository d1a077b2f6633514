// A file written from the bytes of a file as the pack stores it: a
// compressed file is decoded as its bytes arrive, chunk by chunk, through
// the same read windows GFCompression_DecompressFile takes from a whole
// file, so the decoded bytes (and every failure) are the same; any other
// file is written as it comes. Nothing is held but one read window of
// input and one block of output; a chunk that arrives whole is decoded
// where it lies, and zlib inflates straight into the output block.
//
// Methods with an lz77 stage are not decoded here: that stage's index
// stream carries over from one file to the next, so those files are decoded
// in place, in the order the installation script lists them. An lzma
// stream runs over the chunks of one file only: those are decoded here.
#pragma once

#include "client/compression/Compression.h"
#include "shared/platform/Platform.h"

#include <memory>
#include <optional>
#include <vector>

namespace compression {

class DecodingFile final : public platform::OutputFile {
public:
    // Bytes gathered before they are written: one write per block.
    static constexpr std::size_t kOutputBlock = 1024 * 1024;

    enum class Form {
        Plain,    // names no method: written as it came
        Decoded,  // decoded while written
        Kept,     // compressed, written as it came (not to be decoded here)
    };

    // decode: whether a compressed file is to be decoded; otherwise every
    // file is written as it comes. formSeen (when given) learns the form as
    // soon as it is known, for whoever outlives the file.
    DecodingFile(Decompressor& decompressor, std::unique_ptr<platform::OutputFile> out, bool decode,
                 Form* formSeen = nullptr);
    ~DecodingFile() override;
    DecodingFile(const DecodingFile&) = delete;
    DecodingFile& operator=(const DecodingFile&) = delete;

    // False once decoding or writing failed; the file is then to go.
    bool write(std::span<const std::uint8_t> bytes) override;
    bool flush() override;
    // Decodes what is left, then closes.
    bool close() override;
    // Decodes what is left, then closes under the name `to` when it came
    // out whole and nothing has that name.
    bool closeAs(const std::string& to, bool& renamed) override;

    // What the file turned out to be; known once its first bytes are in
    // (or it is closed).
    Form form() const { return form_.value_or(Form::Plain); }

private:
    // The decoded bytes on their way to the file: gathered into one block
    // that the stages may decode straight into, and written a block at a
    // time; large pieces given whole are written as they are.
    class Output final : public ByteSink {
    public:
        Output(platform::OutputFile& file, Decompressor& buffers) : file_(file), buffers_(buffers) {}
        ~Output() override;
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;
        bool put(ByteView bytes) override;
        std::span<std::uint8_t> room(std::size_t least) override;
        bool commit(std::size_t n) override;
        bool drain();

    private:
        platform::OutputFile& file_;
        Decompressor& buffers_;
        Bytes block_;  // kOutputBlock bytes once used
        std::size_t used_ = 0;
    };

    // Chooses the form from the first bytes.
    void decide();
    // Decodes and writes out what is left.
    void finish();
    bool take(ByteView bytes);
    // Decodes the chunk at the start of `from`, which holds it whole.
    bool decodeChunk(ByteView from, std::size_t& consumed);
    bool decodeWindows(bool last);

    Decompressor& decompressor_;
    std::unique_ptr<platform::OutputFile> out_;
    Output output_;
    bool decode_;
    Form* formSeen_;
    std::optional<Form> form_;
    std::vector<StageKind> stages_;
    // Before the form is known: the first bytes; then the start of a chunk
    // that did not lie whole in the bytes handed in, from head_ on (a chunk
    // that does is decoded where it lies).
    Bytes input_;
    std::size_t head_ = 0;
    std::int64_t skip_ = kFirstChunkAt;  // bytes before the first chunk still to pass over
    int chunks_ = 0;
    bool failed_ = false;
};

} // namespace compression
