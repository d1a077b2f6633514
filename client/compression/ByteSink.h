// How decoded bytes leave a stage: in pieces, as they are produced, so that
// no stage ever holds its whole output. A chunk of a few hundred kilobytes
// may decode to two gigabytes; the pieces go on to the next stage of a chain
// or to the temporary file at once.
#pragma once

#include "client/compression/Bytes.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace compression {

// The most bytes a stage gathers before it hands them on. Larger pieces are
// handed on only when they already lie in the stage's input (a dictionary
// entry), so they are bounded by the input, not by the output.
inline constexpr std::size_t kPieceSize = std::size_t(1) << 16;

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes cannot be taken; the stage then fails.
    virtual bool put(ByteView bytes) = 0;
    // The same for bytes the caller no longer needs: a sink that keeps them
    // may take the buffer itself (leaving `bytes` in any state) instead of
    // copying.
    virtual bool take(Bytes& bytes) { return put(bytes); }
    // Room of at least `least` bytes where a stage may decode in place
    // (empty when the sink offers none: it then takes pieces by put). The
    // first n bytes written there are handed on by commit(n); room may move
    // after any call.
    virtual std::span<std::uint8_t> room(std::size_t least) {
        (void)least;
        return {};
    }
    virtual bool commit(std::size_t n) {
        (void)n;
        return false;
    }
};

// A stage's input given in pieces: how a stage that follows another in a
// chain receives the one before it's output.
class StageInput : public ByteSink {
public:
    // No more input: the stage completes its output or fails.
    virtual bool finish() = 0;
};

// Collects everything: for callers that want the whole output at once.
class CollectingSink final : public ByteSink {
public:
    explicit CollectingSink(Bytes& bytes) : bytes_(bytes) {}
    bool put(ByteView bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool take(Bytes& bytes) override {
        if (!bytes_.empty()) return put(bytes);
        bytes_.swap(bytes);
        return true;
    }

private:
    Bytes& bytes_;
};

// Gathers small writes into pieces of kPieceSize for a sink.
class PieceWriter {
public:
    explicit PieceWriter(ByteSink& out) : out_(out), buffer_(kPieceSize + kSlack) {}
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Appends n bytes from src; src may be read up to `readable` bytes, which
    // lets short copies move 16 bytes at once. The common short copy is
    // inlined where it is used; the rest is not.
    [[gnu::always_inline]] bool append(const std::uint8_t* src, std::size_t n, std::size_t readable) {
        if (n <= kSlack && readable >= kSlack && size_ + n <= kPieceSize) {
            std::memcpy(buffer_.data() + size_, src, kSlack);
            size_ += n;
            return true;
        }
        return appendLong(src, n, readable);
    }
    [[gnu::noinline]] bool appendLong(const std::uint8_t* src, std::size_t n, std::size_t readable) {
        // Long runs go on where they lie (after what is gathered): one copy
        // less.
        if ((size_ + n > kPieceSize || n >= kDirectSize) && !flush()) return false;
        if (n >= kDirectSize) return out_.put(ByteView(src, n));
        std::uint8_t* o = buffer_.data() + size_;
        if (n <= kSlack && readable >= kSlack) std::memcpy(o, src, kSlack);
        else if (n) std::memcpy(o, src, n);
        size_ += n;
        return true;
    }
    bool append(ByteView bytes) { return append(bytes.data(), bytes.size(), bytes.size()); }
    bool put(std::uint8_t byte) {
        if (size_ == kPieceSize && !flush()) return false;
        buffer_[size_++] = byte;
        return true;
    }
    // n copies of one byte.
    bool fill(std::uint8_t byte, std::size_t n) {
        while (n > 0) {
            if (size_ == kPieceSize && !flush()) return false;
            const std::size_t k = std::min(n, kPieceSize - size_);
            std::memset(buffer_.data() + size_, byte, k);
            size_ += k;
            n -= k;
        }
        return true;
    }
    // Hands on what is gathered.
    bool flush() {
        if (size_ == 0) return true;
        const std::size_t n = size_;
        size_ = 0;
        return out_.put(ByteView(buffer_.data(), n));
    }

private:
    static constexpr std::size_t kSlack = 16;
    static constexpr std::size_t kDirectSize = 4096;
    ByteSink& out_;
    Bytes buffer_;
    std::size_t size_ = 0;
};

} // namespace compression
