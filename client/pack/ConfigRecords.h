// The setup program's two configuration records: the application's name and
// the space it needs. They sit in the program image as two records of exactly
// 204 characters each, scrambled under the setup key and the configuration
// tag, one right after the other; the build tool overwrites them in place.
//
// Wizard start-up:
//     const std::string key = pack::Setup_InitRecordKey();
//     const pack::ConfigValues cfg = pack::Setup_ReadConfigRecords(files, setupExePath, key);
//     AppName = cfg.AppName; RequiredSize = cfg.RequiredSize;
#pragma once

#include "shared/platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pack {

inline constexpr std::int16_t kConfigRecordCode = 890;
inline constexpr std::size_t kConfigRecordLength = 204;
// Plain characters of Text2 and Text3 (the value) in a configuration record.
inline constexpr std::size_t kConfigValueLength = 35;
// Plain characters of Text1.
inline constexpr std::size_t kConfigText1Length = 11;

// Removes NULs, parses under the given tag and key, and returns Text3 without
// its trailing run of filler characters; empty unless the code is 890. text1
// (when given) receives the record's Text1 (empty unless the code is 890).
std::string Record_ReadConfigValue(const std::string& recordText, const std::string& storedTag,
                                   const std::string& key, std::string* text1 = nullptr);

// The setup program's own reader (configuration tag, setup key).
std::string Record_ReadConfigValue(const std::string& recordText);

// A configuration record of exactly 204 characters carrying value. Nothing
// when the value does not fit: more than 35 bytes, a character with a code
// below 32 (it would not come back), a trailing filler character, or, for
// the name record that says UTF-8, a value that is not UTF-8.
std::optional<std::string> ConfigRecord_Build(const std::string& text1, const std::string& value);

// Where the two records lie in a program file's bytes (offsets of their "<").
struct ConfigRecordOffsets {
    std::size_t appName = 0;
    std::size_t requiredSize = 0;
};
std::optional<ConfigRecordOffsets> ConfigRecords_Find(std::span<const std::uint8_t> bytes);

// The records' Text1 texts, as the build tool writes them. Text1 is read by
// no older program, so the name record's says how its value is stored: UTF-8
// (and at most 35 bytes of it); a record written before texts became UTF-8
// says "CONFIG-NAME" and holds code page 1252.
inline constexpr const char* kAppNameRecordText1 = "NAME(UTF-8)";
inline constexpr const char* kAppNameRecordText1CodePage1252 = "CONFIG-NAME";
inline constexpr const char* kRequiredSizeRecordText1 = "CONFIG-SIZE";

struct ConfigValues {
    std::string AppName; // UTF-8; empty when a record that says UTF-8 holds none
    std::int32_t RequiredSize = 0; // bytes; 0 when the record holds no number
};

// Finds the two records in a file read block by block. It holds at most one
// block and a record's length besides the first record's text, however far
// apart the records lie (or however long a file without the second is).
class ConfigRecordScanner {
public:
    // Takes the file's next bytes; true once both records are found.
    bool feed(std::span<const std::uint8_t> block);
    const std::string& first() const { return first_; }
    const std::string& second() const { return second_; }
    std::size_t heldBytes() const { return window_.size() + first_.size() + second_.size(); }

private:
    std::vector<std::uint8_t> window_;
    std::string first_, second_;
};

// The setup key, for the wizard to keep.
std::string Setup_InitRecordKey();

// Decodes the two records found in the setup program's own file. When the
// file cannot be read or holds no records, the copy loaded with the program
// image is used (it is the same bytes).
ConfigValues Setup_ReadConfigRecords(platform::FileSystem& files, const std::string& setupExePath,
                                     const std::string& setupKey);

// The same from two record texts.
ConfigValues Setup_DecodeConfigRecords(const std::string& first, const std::string& second,
                                       const std::string& setupKey);

// The records as compiled into the program (an empty name, size 0) until the
// build tool patches them.
std::string ConfigRecords_Embedded();

} // namespace pack
