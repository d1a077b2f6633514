#include "client/pack/PackWalk.h"

#include "client/pack/SolidList.h"

#include "client/pack/PackChecks.h"
#include "client/pack/StoredTexts.h"

#include <initializer_list>
#include <limits>

namespace pack {

std::string PackRecord_Encode(std::int16_t code, const std::string& text2, const std::string& text3,
                              const std::string& text1) {
    const std::string key = stored::kPackKey;
    return "<'" + std::string(stored::kPackTag) + "'|" + Record_Encode(std::to_string(code), key) + "|" +
           Record_Encode(text1, key) + "|" + Record_Encode(text2, key) + "|" + Record_Encode(text3, key) + ">";
}

std::string Utf8Mark_Encode() { return PackRecord_Encode(kUtf8MarkCode, "", "", kUtf8MarkName); }

namespace {

// The check records come before the mark; they and the mark are no commands.
bool isCommand(std::int16_t code) {
    return code != kPackCheckCode && code != kFileCheckCode && code != kUtf8MarkCode;
}

bool isUtf8Mark(const ParsedRecord& p) {
    return p.Code == kUtf8MarkCode && p.Text1 == kUtf8MarkName && p.Text2.empty() && p.Text3.empty();
}

} // namespace

PackWalk::PackWalk(platform::FileSystem& files, std::string packPath, std::int32_t startPosition,
                   const std::string& packKey)
    : files_(files), packPath_(std::move(packPath)), packKey_(packKey), storedTag_(stored::kPackTag) {
    const std::string plainMarker = Record_Decode(stored::kPackStartMarker, packKey_);
    const std::int32_t searchStart = Pack_SearchStart(files_, packPath_, startPosition);
    markerAt_ = SPackC_FindPackStart(files_, packPath_, searchStart, plainMarker);
    position_ = markerAt_;
    if (markerAt_ != 0) reader_ = PackReader::open(files_, packPath_);
}

std::optional<WalkedRecord> PackWalk::next() {
    if (markerAt_ == 0 || (endTaken_ && !beyondEnd_)) return std::nullopt;
    if (position_ > std::numeric_limits<std::int32_t>::max()) return std::nullopt; // past any pack we can read
    WalkedRecord r;
    if (!reader_) return std::nullopt;
    r.read = SPackC_ReadRecord(*reader_, static_cast<std::int32_t>(position_), storedTag_);
    if (r.read.recordText.empty()) return std::nullopt;
    r.parsed = Record_Parse(r.read.recordText, storedTag_, packKey_);
    r.beyondEnd = endTaken_;
    position_ = static_cast<std::int64_t>(r.read.recordEnd) + 1;
    if (r.parsed.Code == static_cast<std::int16_t>(PackCommand::WriteFile) || r.parsed.Code == kSolidBlockCode ||
        r.parsed.Code == kSolidListCode) {
        // A size that is not a number from 0 to 2^31-1 makes the record
        // invalid: no data, the search goes on right after the record. A
        // text without a number is a size of 0.
        const auto number = Record_LeadingNumber(r.parsed.Text3);
        const auto size = number ? Record_RoundToInt32(*number) : std::optional<std::int32_t>(0);
        if (size && *size >= 0) {
            r.dataSize = *size;
            position_ += *size;
        }
    } else if (r.parsed.Code == static_cast<std::int16_t>(PackCommand::EndProgram)) {
        endTaken_ = true;
    }
    if (!commandGiven_ && isUtf8Mark(r.parsed)) textForm_ = shared::TextForm::Utf8;
    if (isCommand(r.parsed.Code)) commandGiven_ = true;
    for (std::string* text : {&r.parsed.Text1, &r.parsed.Text2, &r.parsed.Text3})
        if (!shared::storedTextToUtf8(*text, textForm_)) r.textNotUtf8 = true;
    if (r.textNotUtf8) r.parsed = ParsedRecord{};
    return r;
}

} // namespace pack
