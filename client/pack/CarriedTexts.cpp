/*
 * Reads the words a setup carries for its wizard from the pack in the setup program's file, puts
 * them in use, and answers for the licence and version. CarriedTexts_Read walks the pack from
 * position 1 under the pack key and stops at the first command. On the way it keeps the version,
 * the table texts whose keys are known, and the numbered licence parts. CarriedTexts_Apply then
 * sets those texts and stores the licence and version in one function-local static. The two
 * getters read that static and fall back to the built-in texts until Apply has stored a value.
 */
#include "client/pack/CarriedTexts.h"

#include "client/LicenseText.h"
#include "client/pack/PackWalk.h"
#include "client/pack/StoredTexts.h"


namespace pack {
namespace {

// A code in the closed range from WriteFile to Pause counts as a command, and CarriedTexts_Read
// stops at the first one.
bool isCommand(std::int16_t code) {
    return code >= static_cast<std::int16_t>(PackCommand::WriteFile) &&
           code <= static_cast<std::int16_t>(PackCommand::Pause);
}

// The licence as carried: the words in use, kept for the program's run.
struct Kept {
    std::optional<std::string> licence;
    std::optional<std::string> version;
};
Kept& kept() {
    static Kept k;
    return k;
}

} // namespace

CarriedTexts CarriedTexts_Read(platform::FileSystem& files, const std::string& setupExePath) {
    CarriedTexts out;
    PackWalk walk(files, setupExePath, 1, stored::kPackKey);
    std::string licence;
    int nextPart = 1;
    bool licenceBroken = false;
    while (const auto r = walk.next()) {
        const ParsedRecord& p = r->parsed;
        if (isCommand(p.Code)) break;
        // Only code-823 records read while the pack's text form is UTF-8 count; any other record
        // is passed over.
        if (p.Code != kSetupTextCode || walk.textForm() != shared::TextForm::Utf8) continue;
        if (p.Text1 == kSetupVersionKind) {
            if (!p.Text3.empty()) out.version = p.Text3;
        } else if (p.Text1 == kSetupTextKind) {
            const auto id = texts::Text_Find(p.Text2);
            auto text = texts::Text_Uncarry(p.Text3);
            if (id && text) out.texts.emplace_back(*id, std::move(*text));
        } else if (p.Text1 == kSetupLicenceKind) {
            auto text = texts::Text_Uncarry(p.Text3);
            // Parts must arrive as "1", "2", "3" in order. A part whose number or text is wrong
            // marks the whole licence broken, yet nextPart still advances. The joined uncarried
            // text may reach twice kLicenceMaxBytes.
            if (!text || p.Text2 != std::to_string(nextPart) || licence.size() + text->size() > 2 * kLicenceMaxBytes)
                licenceBroken = true;
            else
                licence += *text;
            ++nextPart;
        }
    }
    // With no licence part read, out.licence stays empty. With any broken part, the whole licence
    // is dropped, so the getter shows the built-in text.
    if (nextPart > 1 && !licenceBroken) out.licence = std::move(licence);
    return out;
}

void CarriedTexts_Apply(const CarriedTexts& carried) {
    for (const auto& [id, text] : carried.texts) texts::Text_Set(id, text);
    kept().licence = carried.licence;
    kept().version = carried.version;
}

std::string CarriedTexts_Licence() { return kept().licence.value_or(client::kLicenseAgreement); }

std::string CarriedTexts_Version() { return kept().version.value_or(texts::kDefaultVersion); }

} // namespace pack
