// Writing packs: the start marker, then the command records in order, each
// file's data right behind its record. Used by the build tool and by tests;
// the programs only read packs.
#pragma once

#include "client/pack/Extractor.h"
#include "client/pack/PackChecks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// Whether a pack carries check records (PackChecks.h).
enum class PackChecks { None, Crc32c };

class PackWriter {
public:
    // Starts with the plain start marker. With checks, every file's data
    // gets a FileCheck record before its WriteFile, and sealed() puts the
    // PackCheck behind the marker. UTF-8 texts: the UTF-8 mark follows (see
    // PackWalk.h); CodePage1252: no mark, the form of packs made before
    // texts became UTF-8. Texts are written as given either way.
    explicit PackWriter(PackChecks checks = PackChecks::None, shared::TextForm texts = shared::TextForm::Utf8);

    void writeFile(const std::string& targetPath, const std::vector<std::uint8_t>& data);
    void runProgram(const std::string& commandLine);
    void runProgramWithArguments(const std::string& commandLine);
    void endProgram();
    void removeFile(const std::string& path);
    void closeWindow(const std::string& titlePart);
    void removeFileAfterClose(const std::string& path);
    void extractNestedPack(const std::string& packPath, std::int32_t startPosition);
    void pause(const std::string& seconds);
    // Any record, and raw bytes (gaps, for tests of the reader).
    void record(std::int16_t code, const std::string& text2, const std::string& text3,
                const std::string& text1 = "");
    void raw(const std::string& bytes);

    // The pack as written so far, without its PackCheck.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The finished pack: with checks, the marker, the PackCheck over all the
    // rest, then the records; without, bytes().
    std::vector<std::uint8_t> sealed() const;
    // The length of the longest record written (readers take at most
    // kMaxRecordLength bytes of one).
    std::size_t longestRecord() const { return longestRecord_; }

private:
    PackChecks checks_;
    std::vector<std::uint8_t> bytes_;
    std::size_t longestRecord_ = 0;
};

// The plain start marker.
std::string Pack_StartMarker();

} // namespace pack
