/*
 * Builds, finds and decodes the setup program's two fixed-length configuration records, the
 * application's name and the space it needs. Setup_ReadConfigRecords feeds the program file to
 * ConfigRecordScanner in 1 MiB blocks until both records are held. If it cannot, it decodes the
 * compiled-in copy instead. Each record text goes through Record_ReadConfigValue, and
 * Setup_DecodeConfigRecords turns the two values into a UTF-8 name and a 32-bit size.
 */
#include "client/pack/ConfigRecords.h"

#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/TextEncoding.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pack {
namespace {

// Both configuration records, in this order, as the build tool finds and
// patches them in the program file. Read only through a volatile pointer so
// that the compiler never folds the compiled-in contents into the code.
[[gnu::used]] const char kEmbeddedConfigRecords[2 * kConfigRecordLength + 1] =
    "<'7654C6C60534F4B7479407F56513'|83B703|A71457C7C6554537D2C792|EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF"
    "EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF|EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF>"
    "<'7654C6C60534F4B7479407F56513'|83B703|77F467F79474F666B7A527|EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF"
    "EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF|03EFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFEF>";

// This is the plain opening every record starts with, and the search key for ConfigRecords_Find
// and the scanner.
std::string recordPrefix() { return std::string("<'") + stored::kConfigTag + "'|"; }

} // namespace

std::string Record_ReadConfigValue(const std::string& recordText, const std::string& storedTag,
                                   const std::string& key, std::string* text1) {
    std::string r = recordText;
    r.erase(std::remove(r.begin(), r.end(), '\0'), r.end());
    ParsedRecord parsed = Record_Parse(r, storedTag, key);
    if (parsed.Code != kConfigRecordCode) return {};
    if (text1) *text1 = std::move(parsed.Text1);
    std::string value = std::move(parsed.Text3);
    // Only the trailing run of filler is removed. A value that is all filler leaves last at npos,
    // so the result is empty.
    const auto last = value.find_last_not_of(stored::kRecordFiller);
    value.erase(last == std::string::npos ? 0 : last + 1);
    return value;
}

std::string Record_ReadConfigValue(const std::string& recordText) {
    return Record_ReadConfigValue(recordText, stored::kConfigTag, stored::kSetupKey);
}

std::optional<std::string> ConfigRecord_Build(const std::string& text1, const std::string& value) {
    if (value.size() > kConfigValueLength || text1.size() != kConfigText1Length) return std::nullopt;
    for (char c : value)
        if (static_cast<unsigned char>(c) < 32) return std::nullopt;
    // A trailing filler would be stripped on read, so the value would not come back unchanged.
    if (!value.empty() && value.back() == stored::kRecordFiller) return std::nullopt;
    if (text1 == kAppNameRecordText1 && !shared::isValidUtf8(value)) return std::nullopt;
    const std::string key = stored::kSetupKey;
    const std::string filler(kConfigValueLength, stored::kRecordFiller);
    // The value is padded to 35 characters; "ABC", for example, gains 32 fillers.
    std::string padded = value + std::string(kConfigValueLength - value.size(), stored::kRecordFiller);
    std::string r = recordPrefix() + Record_Encode(std::to_string(kConfigRecordCode), key) + "|" +
                    Record_Encode(text1, key) + "|" + Record_Encode(filler, key) + "|" +
                    Record_Encode(padded, key) + ">";
    // The result must be exactly 204 characters to fit the slot the build tool overwrites.
    if (r.size() != kConfigRecordLength) return std::nullopt;
    return r;
}

std::optional<ConfigRecordOffsets> ConfigRecords_Find(std::span<const std::uint8_t> bytes) {
    const std::string prefix = recordPrefix();
    std::size_t found[2];
    std::size_t count = 0;
    auto from = bytes.begin();
    while (count < 2) {
        const auto it = std::search(from, bytes.end(), prefix.begin(), prefix.end());
        if (it == bytes.end()) return std::nullopt;
        const auto offset = static_cast<std::size_t>(it - bytes.begin());
        if (bytes.size() - offset < kConfigRecordLength) return std::nullopt;
        found[count++] = offset;
        // The next search starts past the whole first record, so the two records never overlap. A
        // missing record, or one cut off by the end of the bytes, yields nothing.
        from = it + kConfigRecordLength;
    }
    return ConfigRecordOffsets{found[0], found[1]};
}

std::string Setup_InitRecordKey() { return stored::kSetupKey; }

ConfigValues Setup_DecodeConfigRecords(const std::string& first, const std::string& second,
                                       const std::string& setupKey) {
    ConfigValues out;
    std::string text1;
    out.AppName = Record_ReadConfigValue(first, stored::kConfigTag, setupKey, &text1);
    // Text1 decides how the name is stored. Only "NAME(UTF-8)" means UTF-8; anything else is read
    // as code page 1252.
    const auto form = text1 == kAppNameRecordText1 ? shared::TextForm::Utf8 : shared::TextForm::CodePage1252;
    if (!shared::storedTextToUtf8(out.AppName, form)) out.AppName.clear();
    const auto number = Record_LeadingNumber(Record_ReadConfigValue(second, stored::kConfigTag, setupKey));
    // A size beyond the 32-bit range counts as no number.
    const auto size = number ? Record_RoundToInt32(*number) : std::nullopt;
    out.RequiredSize = size.value_or(0);
    return out;
}

std::string ConfigRecords_Embedded() {
    // Reading through a volatile pointer makes each character a real load from the array the build
    // tool may have patched.
    const volatile char* p = kEmbeddedConfigRecords;
    std::string out(2 * kConfigRecordLength, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = p[i];
    return out;
}

bool ConfigRecordScanner::feed(std::span<const std::uint8_t> block) {
    // Once both records are held, later blocks are ignored.
    if (!second_.empty()) return true;
    window_.insert(window_.end(), block.begin(), block.end());
    const std::string prefix = recordPrefix();
    for (;;) {
        const auto at = std::search(window_.begin(), window_.end(), prefix.begin(), prefix.end());
        if (at == window_.end()) {
            // Keep only what a record found later could still start in.
            if (window_.size() >= prefix.size())
                window_.erase(window_.begin(), window_.end() - static_cast<std::ptrdiff_t>(prefix.size() - 1));
            return false;
        }
        window_.erase(window_.begin(), at);
        // The window keeps everything from the found '<' onward until the record's 204 bytes are
        // in.
        if (window_.size() < kConfigRecordLength) return false; // the rest comes with the next block
        // The first record found fills first_, and the next one fills second_.
        std::string& text = first_.empty() ? first_ : second_;
        text.assign(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(kConfigRecordLength));
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(kConfigRecordLength));
        if (!second_.empty()) {
            window_.clear();
            return true;
        }
    }
}

ConfigValues Setup_ReadConfigRecords(platform::FileSystem& files, const std::string& setupExePath,
                                     const std::string& setupKey) {
    // The records lie in the program image, far before any appended pack;
    // read in blocks and stop as soon as both are found.
    constexpr std::size_t kBlock = 1 << 20;
    if (auto file = files.openRead(setupExePath)) {
        std::vector<std::uint8_t> block(kBlock);
        ConfigRecordScanner scanner;
        for (std::uint64_t offset = 0;;) {
            const std::size_t n = file->readAt(offset, block);
            // At the end of the file, or on a failed read, the loop stops and falls through to the
            // compiled-in records.
            if (n == 0) break;
            offset += n;
            if (scanner.feed(std::span(block.data(), n)))
                return Setup_DecodeConfigRecords(scanner.first(), scanner.second(), setupKey);
        }
    }
    const std::string embedded = ConfigRecords_Embedded();
    return Setup_DecodeConfigRecords(embedded.substr(0, kConfigRecordLength),
                                     embedded.substr(kConfigRecordLength), setupKey);
}

} // namespace pack
