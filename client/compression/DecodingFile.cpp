#include "client/compression/DecodingFile.h"

#include <algorithm>
#include <cstring>

namespace compression {
namespace {

// A piece handed in at least this large is written where it lies: no copy
// into the block for it.
constexpr std::size_t kWriteWhole = DecodingFile::kOutputBlock / 4;

// The length of the chunk at the start of `bytes`, header included, when its
// header is there and declares a payload that fits a read window with it:
// such a chunk decodes alike however much follows it. 0 while the header is
// not all there; kWindowed when the chunk is to be decoded as a whole read
// window, where the stage fails as it would on the file.
constexpr std::size_t kWindowed = SIZE_MAX;

std::size_t ChunkLength(ByteView bytes) {
    std::int32_t declared = 0;
    if (!ReadInt32(bytes, 24, declared) || bytes.size() < std::size_t(kHeaderSize)) return 0;
    if (declared < 0 || std::size_t(declared) > std::size_t(kWindowSize - kHeaderSize)) return kWindowed;
    return std::size_t(kHeaderSize) + std::size_t(declared);
}

} // namespace

DecodingFile::DecodingFile(Decompressor& decompressor, std::unique_ptr<platform::OutputFile> out, bool decode,
                           Form* formSeen)
    : decompressor_(decompressor), out_(std::move(out)), output_(*out_, decompressor), decode_(decode),
      formSeen_(formSeen) {}

DecodingFile::~DecodingFile() { decompressor_.KeepBuffer(std::move(input_)); }

DecodingFile::Output::~Output() { buffers_.KeepBuffer(std::move(block_)); }

bool DecodingFile::Output::put(ByteView bytes) {
    if (bytes.size() >= kWriteWhole) return drain() && file_.write(bytes);
    if (used_ + bytes.size() > kOutputBlock && !drain()) return false;
    if (bytes.empty()) return true;
    if (room(bytes.size()).empty()) return false;
    std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

std::span<std::uint8_t> DecodingFile::Output::room(std::size_t least) {
    if (least > kOutputBlock) return {};
    if (kOutputBlock - used_ < least && !drain()) return {};
    if (block_.size() < kOutputBlock) {
        block_ = buffers_.LendBuffer(kOutputBlock);
        if (block_.size() < kOutputBlock) block_.resize(kOutputBlock);
    }
    return std::span<std::uint8_t>(block_.data() + used_, kOutputBlock - used_);
}

bool DecodingFile::Output::commit(std::size_t n) {
    if (n > kOutputBlock - used_) return false;
    used_ += n;
    return true;
}

bool DecodingFile::Output::drain() {
    if (used_ == 0) return true;
    const bool ok = file_.write(ByteView(block_.data(), used_));
    used_ = 0;
    return ok;
}

void DecodingFile::decide() {
    std::uint8_t first[kMethodFieldSize];
    const std::size_t n = std::min(input_.size(), kMethodFieldSize);
    std::copy_n(input_.data(), n, first);
    const auto stages = StagesOfMethod(MethodNameOfField(ByteView(first, n)));
    if (!stages) {
        form_ = Form::Plain;
    } else if (!decode_ || std::find(stages->begin(), stages->end(), StageKind::LZ77) != stages->end()) {
        form_ = Form::Kept;
    } else {
        form_ = Form::Decoded;
        stages_ = std::move(*stages);
        decompressor_.BeginFile(stages_);
        // The chunks that arrive in parts are gathered in a buffer kept
        // from an earlier file.
        input_ = decompressor_.LendBuffer(0);
    }
    if (formSeen_) *formSeen_ = *form_;
    input_.clear();
    if (!take(ByteView(first, n))) failed_ = true;
}

bool DecodingFile::decodeChunk(ByteView from, std::size_t& consumed) {
    std::int32_t used = 0;
    if (!decompressor_.DecodeChunkFrom(stages_, from, used, output_)) return false;
    if (used <= 0 || static_cast<std::size_t>(used) > from.size()) return false;
    consumed = static_cast<std::size_t>(used);
    ++chunks_;
    return true;
}

bool DecodingFile::take(ByteView bytes) {
    if (*form_ != Form::Decoded) return output_.put(bytes);
    const auto passed = static_cast<std::size_t>(std::min<std::int64_t>(skip_, static_cast<std::int64_t>(bytes.size())));
    skip_ -= static_cast<std::int64_t>(passed);
    bytes = bytes.subspan(passed);
    // Past the last chunk that is decoded, bytes are passed over.
    while (!bytes.empty() && chunks_ < kMaxChunks) {
        if (head_ == input_.size()) {
            // Nothing held: a chunk that lies whole in the bytes is decoded
            // where it lies.
            const std::size_t length = ChunkLength(bytes);
            if (length != 0 && length != kWindowed && length <= bytes.size()) {
                std::size_t consumed = 0;
                if (!decodeChunk(bytes.first(length), consumed)) return false;
                bytes = bytes.subspan(consumed);
                continue;
            }
            input_.clear();
            head_ = 0;
        }
        // A chunk in parts is gathered: its header first, then the length
        // it declares, or a whole window when it declares none that fits.
        const std::size_t held = input_.size() - head_;
        const std::size_t length = ChunkLength(ByteView(input_).subspan(head_));
        const std::size_t want =
            (length == 0 ? std::size_t(kHeaderSize) : length == kWindowed ? std::size_t(kWindowSize) : length) - held;
        const std::size_t n = std::min(want, bytes.size());
        input_.insert(input_.end(), bytes.data(), bytes.data() + n);
        bytes = bytes.subspan(n);
        if (n < want || length == 0) continue;
        if (length == kWindowed) {
            if (!decodeWindows(false)) return false;
            continue;
        }
        std::size_t consumed = 0;
        if (!decodeChunk(ByteView(input_).subspan(head_, length), consumed)) return false;
        head_ += consumed;
    }
    return true;
}

bool DecodingFile::decodeWindows(bool last) {
    // A full window while more may follow; at the end, what is left: the
    // windows a reader of the whole file takes.
    const auto window = [this] { return std::min<std::size_t>(kWindowSize, input_.size() - head_); };
    while (chunks_ < kMaxChunks && head_ < input_.size() && (last || window() == std::size_t(kWindowSize))) {
        const std::size_t n = window();
        const ByteView from = ByteView(input_).subspan(head_, n);
        // A stage reads only its chunk: the header and the payload it
        // declares. Handed just those when they fit the window; otherwise
        // the whole window, where the stage fails as it would on the file.
        std::size_t taken = n;
        std::int32_t declared = 0;
        if (ReadInt32(from, 24, declared) && declared >= 0 && std::size_t(kHeaderSize) + std::size_t(declared) <= n)
            taken = std::size_t(kHeaderSize) + std::size_t(declared);
        std::size_t consumed = 0;
        if (!decodeChunk(from.first(taken), consumed)) return false;
        head_ += consumed;
    }
    if (chunks_ >= kMaxChunks) {
        input_.clear();
        head_ = 0;
    } else if (head_ >= std::size_t(kWindowSize) || head_ == input_.size()) {
        // Decoded bytes go once they are a window's worth: the move stays
        // rare whatever the size of the pieces handed in.
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    return true;
}

bool DecodingFile::write(std::span<const std::uint8_t> bytes) {
    if (failed_) return false;
    if (!form_) {
        const std::size_t n = std::min(bytes.size(), kMethodFieldSize - input_.size());
        input_.insert(input_.end(), bytes.data(), bytes.data() + n);
        bytes = bytes.subspan(n);
        if (input_.size() < kMethodFieldSize) return true;
        decide();
        if (failed_) return false;
    }
    if (!bytes.empty() && !take(bytes)) failed_ = true;
    return !failed_;
}

bool DecodingFile::flush() {
    if (failed_ || !output_.drain()) return false;
    return out_->flush();
}

void DecodingFile::finish() {
    if (!form_ && !failed_) decide();
    if (form_ == Form::Decoded) {
        if (!failed_ && !decodeWindows(true)) failed_ = true;
        if (!decompressor_.EndFile(stages_)) failed_ = true;
    }
    if (!failed_ && !output_.drain()) failed_ = true;
}

bool DecodingFile::close() {
    finish();
    const bool closed = out_->close();
    return closed && !failed_;
}

bool DecodingFile::closeAs(const std::string& to, bool& renamed) {
    finish();
    // A file that did not decode whole keeps its temporary name.
    const bool closed = failed_ ? (renamed = false, out_->close()) : out_->closeAs(to, renamed);
    return closed && !failed_;
}

} // namespace compression
