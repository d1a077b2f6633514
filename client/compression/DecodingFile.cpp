#include "client/compression/DecodingFile.h"

#include <algorithm>

namespace compression {

DecodingFile::DecodingFile(Decompressor& decompressor, std::unique_ptr<platform::OutputFile> out, bool decode,
                           Form* formSeen)
    : decompressor_(decompressor), out_(std::move(out)), output_(*out_), decode_(decode), formSeen_(formSeen) {}

bool DecodingFile::Output::put(ByteView bytes) {
    if (block_.size() + bytes.size() > kOutputBlock && !drain()) return false;
    if (bytes.size() >= kOutputBlock) return file_.write(bytes);
    block_.insert(block_.end(), bytes.data(), bytes.data() + bytes.size());
    return true;
}

bool DecodingFile::Output::drain() {
    if (block_.empty()) return true;
    const bool ok = file_.write(block_);
    block_.clear();
    return ok;
}

void DecodingFile::decide() {
    const ByteView head(input_.data(), std::min(input_.size(), kMethodFieldSize));
    const auto stages = StagesOfMethod(MethodNameOfField(head));
    if (!stages) {
        form_ = Form::Plain;
    } else if (!decode_ || std::find(stages->begin(), stages->end(), StageKind::LZ77) != stages->end()) {
        form_ = Form::Kept;
    } else {
        form_ = Form::Decoded;
        stages_ = std::move(*stages);
        decompressor_.BeginFile(stages_);
    }
    if (formSeen_) *formSeen_ = *form_;
    Bytes first = std::move(input_);
    input_.clear();
    if (!take(first)) failed_ = true;
}

bool DecodingFile::take(ByteView bytes) {
    if (*form_ != Form::Decoded) return output_.put(bytes);
    const auto passed = static_cast<std::size_t>(std::min<std::int64_t>(skip_, static_cast<std::int64_t>(bytes.size())));
    skip_ -= static_cast<std::int64_t>(passed);
    bytes = bytes.subspan(passed);
    // Past the last chunk that is decoded, bytes are passed over.
    if (chunks_ >= kMaxChunks) return true;
    input_.insert(input_.end(), bytes.data(), bytes.data() + bytes.size());
    if (input_.size() - head_ < std::size_t(kWindowSize)) return true;
    return decodeWindows(false);
}

bool DecodingFile::decodeWindows(bool last) {
    // A full window while more may follow; at the end, what is left: the
    // windows a reader of the whole file takes.
    const auto window = [this] { return std::min<std::size_t>(kWindowSize, input_.size() - head_); };
    Bytes chunk;
    while (chunks_ < kMaxChunks && head_ < input_.size() && (last || window() == std::size_t(kWindowSize))) {
        const std::size_t n = window();
        const auto from = input_.begin() + static_cast<std::ptrdiff_t>(head_);
        // A stage reads only its chunk: the header and the payload it
        // declares. Handed just those when they fit the window; otherwise
        // the whole window, where the stage fails as it would on the file.
        std::size_t taken = n;
        std::int32_t declared = 0;
        if (ReadInt32(ByteView(&*from, n), 24, declared) && declared >= 0 &&
            std::size_t(kHeaderSize) + std::size_t(declared) <= n)
            taken = std::size_t(kHeaderSize) + std::size_t(declared);
        chunk.assign(&*from, &*from + taken);
        std::int32_t consumed = 0;
        if (!decompressor_.DecodeChunkTo(stages_, chunk, consumed, output_)) return false;
        if (consumed <= 0 || static_cast<std::size_t>(consumed) > n) return false;
        head_ += static_cast<std::size_t>(consumed);
        ++chunks_;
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
