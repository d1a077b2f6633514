// Packs written in bounded memory: the tool's way of writing a pack whose
// files may be larger than the memory it may use. The bytes are the same as
// pack::PackWriter's for the same records and data.
//
// A pack begins with its PackCheck (the length and checksum of all that
// follows) and every file's data follows a FileCheck and a WriteFile record
// that state its checksum and size: each is known only once what it
// describes has been made. So what follows is gathered first in a Spool (in
// memory up to a bound, then in a temporary file beside the output), and
// the output is written last, in one pass over the spool.
#pragma once

#include "client/pack/PackWriter.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tool {

using ByteSpan = std::span<const std::uint8_t>;
// Takes the bytes in order; false stops the pass.
using BlockSink = std::function<bool(ByteSpan)>;

// Blocks of the tool's reading and copying.
inline constexpr std::size_t kStreamBlock = 1024 * 1024;
// What a spool holds in memory before it goes to its file.
inline constexpr std::size_t kSpoolMemory = 8 * 1024 * 1024;

// Bytes gathered in order, held in memory up to `memoryLimit` and from then
// on in a new file beside `besidePath` (under an unguessable name, removed
// when the spool goes or is cleared).
class Spool {
public:
    Spool(platform::FileSystem& files, std::string besidePath, std::size_t memoryLimit = kSpoolMemory);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    bool write(ByteSpan bytes);
    std::uint64_t size() const { return size_; }
    // Gives every byte written, in blocks of at most kStreamBlock; false when
    // a write failed earlier, the spool's file cannot be read, or `take`
    // stops. Writing may go on afterwards.
    bool read(const BlockSink& take);
    // Empty again, its file removed.
    void clear();
    // Why the last write or read failed.
    const std::string& problem() const { return problem_; }

private:
    platform::FileSystem& files_;
    std::string besidePath_;
    std::size_t memoryLimit_;
    std::vector<std::uint8_t> memory_;
    std::string path_;
    std::unique_ptr<platform::OutputFile> file_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
    std::string problem_;
};

// Reads `length` bytes of a file from `offset` on in blocks; false when
// fewer can be read or `take` stops.
bool ReadFileBlocks(platform::InputFile& file, std::uint64_t offset, std::uint64_t length, const BlockSink& take);

// The pack behind the start marker, gathered in a spool, then written
// behind a program (or alone) as one file.
class PackStream {
public:
    // `besidePath`: where the spool's file may go (the output's path);
    // `memoryLimit`: what the spool holds in memory.
    PackStream(platform::FileSystem& files, const std::string& besidePath, pack::PackChecks checks,
               std::size_t memoryLimit = kSpoolMemory);

    // Records that carry no data go through here, as pack::PackWriter
    // writes them; they are gathered before the next file or the end.
    pack::PackWriter& records() { return records_; }

    // A file's data of `size` bytes with its checksum, given by `copy`, which
    // hands exactly those bytes to its sink. False when the data do not come
    // as stated or cannot be kept.
    bool writeFile(const std::string& target, std::uint64_t size, std::uint32_t crc,
                   const std::function<bool(const BlockSink&)>& copy);

    // A solid block's record and its data (pack::kSolidBlockCode): `size`
    // bytes from `copy`, after the SolidFile records of its files.
    bool writeSolidBlock(std::uint64_t size, const std::function<bool(const BlockSink&)>& copy);

    // A solid list's record and its data (pack::kSolidListCode): `bytes`,
    // with their checksum in the record.
    bool writeSolidList(ByteSpan bytes);

    // The longest record written so far.
    std::size_t longestRecord() const;
    // The length of the finished pack, marker and PackCheck included.
    std::uint64_t packSize();
    // The finished pack's bytes in order (marker, PackCheck, the rest),
    // after `prefix`; false when a spool cannot be read or `take` stops.
    bool finish(ByteSpan prefix, const BlockSink& take);
    const std::string& problem() const { return problem_; }

private:
    bool gatherRecords();
    // The records gathered, then `size` bytes from `copy`; their checksum
    // when they came as stated.
    std::optional<std::uint32_t> writeData(const std::string& what, std::uint64_t size,
                                           const std::function<bool(const BlockSink&)>& copy);

    pack::PackChecks checks_;
    pack::PackWriter records_;
    std::size_t markerLength_;
    std::size_t longestRecord_ = 0;
    Spool body_;
    std::uint32_t crc_ = 0;
    std::string problem_;
};

} // namespace tool
