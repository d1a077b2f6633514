/*
 * Writes the carried texts as code-823 records: the version first, then each table text under its
 * key, then the licence cut into parts numbered from 1. Each part holds at most kLicencePartBytes,
 * ends on a character boundary, and goes through Text_Carry.
 */
#include "client/pack/CarriedTexts.h"

#include "client/pack/PackWriter.h"

#include <string_view>

namespace pack {
namespace {

// The byte where a part of at most `most` bytes from `at` ends: never inside a
// character.
std::size_t partEnd(std::string_view text, std::size_t at, std::size_t most) {
    std::size_t end = at + most;
    if (end >= text.size()) return text.size();
    while (end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

} // namespace

void CarriedTexts_Write(PackWriter& writer, const CarriedTexts& carried) {
    if (carried.version) writer.record(kSetupTextCode, "", *carried.version, kSetupVersionKind);
    for (const auto& [id, text] : carried.texts)
        writer.record(kSetupTextCode, texts::Text_Info(id).key, texts::Text_Carry(text), kSetupTextKind);
    if (carried.licence) {
        const std::string_view licence = *carried.licence;
        int part = 1;
        // Numbers start at 1 to match nextPart in the reader. An empty licence writes no part, so
        // it reads back as no licence.
        for (std::size_t at = 0; at < licence.size(); ++part) {
            const std::size_t end = partEnd(licence, at, kLicencePartBytes);
            writer.record(kSetupTextCode, std::to_string(part), texts::Text_Carry(licence.substr(at, end - at)),
                          kSetupLicenceKind);
            at = end;
        }
    }
}

} // namespace pack
