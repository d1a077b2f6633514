// The one walk over a pack's records, in the order the extractor executes
// them: from the start marker, record after record, each WriteFile record's
// data passed over, until no record follows or the end record (EndProgram)
// has been taken. The extractor and the build tool's inspect and extract
// all walk with it, so the tool sees exactly the records the setup program
// acts on.
//
// Untrusted input: the pack file, read through PackLayout (which bounds the
// marker search and the record length); a position past 2^31-1 ends the walk.
//
// Texts. A pack the build tool writes holds its texts (targets, command
// lines, window titles) in UTF-8 and says so with a record of its own, in the
// stored form of every pack record:
//
//   822 Utf8Mark  Text1 "UTF-8", Text2 and Text3 empty; behind the start
//                 marker, or behind the PackCheck (PackChecks.h), before the
//                 first command.
//
// Its code is none of the extractor's commands, so an extractor that knows no
// mark passes it over like any unknown code. The walk gives every record's
// texts in UTF-8: a pack without the mark (made before texts became UTF-8)
// holds code page 1252, converted here; in a marked pack a record whose text
// is not UTF-8 is given as an invalid record (code 0, nothing happens), its
// data still passed over, and the pack counts as damaged (Pack_Verify).
#pragma once

#include "client/pack/PackLayout.h"
#include "client/pack/Record.h"
#include "shared/base/TextEncoding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pack {

enum class PackCommand : std::int16_t {
    WriteFile = 810,
    RunProgram = 811,
    EndProgram = 812,
    RunProgramWithArguments = 813,
    RemoveFile = 814,
    CloseWindow = 815,
    RemoveFileAfterClose = 816,
    ExtractNestedPack = 817,
    Pause = 818,
};

inline constexpr std::int16_t kUtf8MarkCode = 822;

// Solid blocks: many files compressed as one stream. None of these codes is
// a command, so an extractor that knows no solid blocks passes the records
// over (the tool keeps every record start out of a block's data).
//   824 SolidFile   Text2: a target path, as a WriteFile's; Text3: the
//                   file's size; Text1: the CRC-32C of its bytes (8 hex
//                   digits, as a FileCheck states it). No data.
//   825 SolidBlock  Text3: the size of the data behind it: a compressed file
//                   (its method named in its head, as every compressed file)
//                   whose decoded bytes are the files of the SolidFile
//                   records since the last block, one after the other.
inline constexpr std::int16_t kSolidFileCode = 824;
inline constexpr std::int16_t kSolidBlockCode = 825;
inline constexpr char kUtf8MarkName[] = "UTF-8";

struct WalkedRecord {
    RecordRead read;
    ParsedRecord parsed;
    // WriteFile, SolidBlock or SolidList (SolidList.h) with a size from 0 to 2^31-1: that many data
    // bytes follow the record. -1: no data (another record, or a size that makes the
    // WriteFile invalid, so the next search starts right after it).
    std::int64_t dataSize = -1;
    // Behind the end record: the setup program never reaches it.
    bool beyondEnd = false;
    // In a marked pack, a text that is not UTF-8 made the record invalid.
    bool textNotUtf8 = false;
};

// One record in the stored (scrambled) form of packs, under the pack key.
std::string PackRecord_Encode(std::int16_t code, const std::string& text2, const std::string& text3,
                              const std::string& text1 = "");

// The UTF-8 mark in its stored form.
std::string Utf8Mark_Encode();

class PackWalk {
public:
    // Looks for the start marker from startPosition on; a search from the
    // start of a program file starts behind its image (PackLayout).
    PackWalk(platform::FileSystem& files, std::string packPath, std::int32_t startPosition,
             const std::string& packKey);

    // Position of the start marker's first byte; 0: no pack, next() gives nothing.
    std::int64_t markerAt() const { return markerAt_; }
    // The next record, or nothing when the pack ends: no record follows, the
    // end record was the last one given, or the position passed 2^31-1.
    std::optional<WalkedRecord> next();
    // Where the next record is (or was last) looked for.
    std::int64_t position() const { return position_; }
    // Whether the walk ended by taking the end record.
    bool endRecordTaken() const { return endTaken_; }
    // How the pack holds its texts, as far as the walk has seen.
    shared::TextForm textForm() const { return textForm_; }
    // The walk goes on behind the end record, marking those records: for
    // listing what a pack holds, and for a run that passes the end record
    // over instead of executing it (the extractor's single-file filter).
    void goBeyondEnd() { beyondEnd_ = true; }
    // The pack, open for the whole walk (nothing when it has no marker or
    // cannot be read): file data are read through it too.
    PackReader* reader() { return reader_.get(); }

private:
    platform::FileSystem& files_;
    std::string packPath_;
    std::string packKey_;
    std::string storedTag_;
    std::unique_ptr<PackReader> reader_;
    std::int64_t markerAt_ = 0;
    std::int64_t position_ = 0;
    bool endTaken_ = false;
    bool beyondEnd_ = false;
    shared::TextForm textForm_ = shared::TextForm::CodePage1252;
    bool commandGiven_ = false; // the mark counts only before the first command
};

} // namespace pack
