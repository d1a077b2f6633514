// Writing packs: the start marker, then the command records in order, each
// file's data right behind its record. Used by the build tool and by tests;
// the programs only read packs.
#pragma once

#include "client/pack/Extractor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// One command record in the stored (scrambled) form of packs.
std::string PackRecord_Encode(std::int16_t code, const std::string& text2, const std::string& text3,
                              const std::string& text1 = "");

class PackWriter {
public:
    // Starts with the plain start marker.
    PackWriter();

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
    void record(std::int16_t code, const std::string& text2, const std::string& text3);
    void raw(const std::string& bytes);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The plain start marker.
std::string Pack_StartMarker();

} // namespace pack
