// Reading a pack: a start marker somewhere in a file (usually behind the
// program image of the setup program), then command records, each 810
// record followed directly by its file data. Positions are 1-based byte
// positions in 32-bit signed integers, as the records and the extractor use
// them; files beyond 2,147,483,647 bytes are not read at all.
//
// Untrusted input: everything read from the pack file. Bounds: the marker is
// looked for in at most kMarkerWindow bytes; a record's text is cut at
// kMaxRecordLength bytes.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pack {

inline constexpr std::int32_t kMarkerWindow = 256000;
inline constexpr std::size_t kMaxRecordLength = 32767;

// Where a pack appended to a Windows program file can begin: the byte after
// the program image (its sections and symbol table, as the PE headers give
// them), or 0 when the file is no program image. A program can be larger
// than the marker window (one not built for size), so a search "from the
// start" of a program file starts behind its image instead; for the shipped
// setup program, which is smaller, both searches find the same marker.
std::int64_t Pack_ProgramImageEnd(platform::FileSystem& files, const std::string& path);

// The position a marker search really starts at: startPosition, except that
// a search from the start (1 or less) of a program file starts behind its
// image.
std::int32_t Pack_SearchStart(platform::FileSystem& files, const std::string& path, std::int32_t startPosition);

// Position of the first byte of the marker (letter case ignored) when it lies
// wholly within the kMarkerWindow bytes from startPosition on; 0 otherwise.
std::int32_t SPackC_FindPackStart(platform::FileSystem& files, const std::string& packPath,
                                  std::int32_t startPosition, const std::string& plainMarker);

// A pack file read through one buffer: records and the file data behind
// them lie one after the other, so a run over the pack reads it in large
// sequential pieces whatever the size of its files. The first read is small
// (a record usually lies right at a search start); reads grow to kMaxBlock
// for long stretches. Positions are 1-based.
class PackReader {
public:
    static constexpr std::size_t kFirstBlock = 4 * 1024;
    static constexpr std::size_t kMaxBlock = 1024 * 1024;

    explicit PackReader(std::unique_ptr<platform::InputFile> file);
    // Opens a pack for reading: a plain file of 1 to 2,147,483,647 bytes;
    // nothing otherwise.
    static std::unique_ptr<PackReader> open(platform::FileSystem& files, const std::string& packPath);

    std::int64_t size() const { return size_; }
    // The byte at pos, or -1 past the end (or on a read failure there).
    int at(std::int64_t pos);
    // First position >= pos holding c, or 0.
    std::int64_t find(std::int64_t pos, std::uint8_t c);
    // Up to out.size() bytes from pos on; the count read (short only at the
    // end of the file or on a read failure).
    std::size_t read(std::int64_t pos, std::span<std::uint8_t> out);
    // Up to `most` bytes from pos on where they lie in the reader's buffer
    // (no copy): as many as the buffer holds from pos, read in first when
    // pos lies outside it; empty past the end or on a read failure. Valid
    // until the next call.
    std::span<const std::uint8_t> view(std::int64_t pos, std::size_t most);

private:
    bool load(std::int64_t pos);

    std::unique_ptr<platform::InputFile> file_;
    std::int64_t size_;
    std::vector<std::uint8_t> block_;
    std::int64_t blockStart_ = 0;
    std::size_t nextBlock_ = 0;
};

struct RecordRead {
    std::string recordText; // "<" to ">" inclusive, at most kMaxRecordLength bytes
    std::int32_t recordStart = 0;
    std::int32_t recordEnd = 0;
};

// The next record at or after position whose "<" is followed by "'" +
// storedTag + "'"; an empty text and positions 0 when there is none, or when
// the last record found has no ">" before the end of the file.
RecordRead SPackC_ReadRecord(platform::FileSystem& files, const std::string& packPath,
                             std::int32_t position, const std::string& storedTag);
// The same in a pack already open.
RecordRead SPackC_ReadRecord(PackReader& in, std::int32_t position, const std::string& storedTag);

// Whether a record begins at or after position but has no end: "<" and the
// tag, or the first bytes of them, then the end of the file. Where
// SPackC_ReadRecord finds no further record, this tells a pack that ends
// cleanly from one cut off inside a record.
bool Pack_RecordCutShort(platform::FileSystem& files, const std::string& packPath, std::int64_t position,
                         const std::string& storedTag);

} // namespace pack
