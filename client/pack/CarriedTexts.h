// The words a setup carries for its wizard: its own texts for any of the
// table's (shared/texts/Texts.h), the licence agreement page 2 shows, and
// the version the title names.
//
// Form. Records in the stored form of every pack record, code 823, after
// the UTF-8 mark and before the first command (so only in packs that hold
// UTF-8); Text1 says what a record holds:
//
//   "TEXT"     Text2: the text's key; Text3: its words, carried (Text_Carry).
//   "LICENCE"  Text2: the part's number, 1, 2, ...; Text3: that part of the
//              licence, carried. The parts in order are the whole text.
//   "VERSION"  Text3: the application's version.
//
// 823 is none of the extractor's commands, so an extractor that does not
// know it passes it over like any unknown code, and a pack without these
// records (made before they existed) shows the built-in licence, the
// default texts and the title's default version.
//
// Untrusted input: the pack, read through PackWalk; a record that does not
// make sense (an unknown key, a text that does not uncarry, a licence part
// out of order) is passed over, a broken licence as a whole.
#pragma once

#include "shared/platform/Platform.h"
#include "shared/texts/Texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pack {

class PackWriter;

inline constexpr std::int16_t kSetupTextCode = 823;
inline constexpr char kSetupTextKind[] = "TEXT";
inline constexpr char kSetupLicenceKind[] = "LICENCE";
inline constexpr char kSetupVersionKind[] = "VERSION";
// The licence's size limit, in bytes of UTF-8 with LF line breaks: far more
// than a licence page is read, far less than the setup program's memory.
inline constexpr std::size_t kLicenceMaxBytes = 256 * 1024;
// Bytes of licence per record: its carried and scrambled form (up to four
// characters a byte) stays below the readers' record length.
inline constexpr std::size_t kLicencePartBytes = 4000;
// The longest text of the table a setup may carry, in bytes.
inline constexpr std::size_t kCarriedTextMaxBytes = 4000;

struct CarriedTexts {
    std::vector<std::pair<texts::TextId, std::string>> texts;
    std::optional<std::string> licence; // CR LF line breaks
    std::optional<std::string> version;
};

// Writes the records (call right after the writer is made, before any command).
void CarriedTexts_Write(PackWriter& writer, const CarriedTexts& carried);

// The records of the pack in the setup program's file.
CarriedTexts CarriedTexts_Read(platform::FileSystem& files, const std::string& setupExePath);

// Makes the carried texts the words in use (Text_Set) and keeps the licence
// and version for CarriedTexts_Licence and CarriedTexts_Version.
void CarriedTexts_Apply(const CarriedTexts& carried);
// The licence page 2 shows: the carried one, or the built-in text.
std::string CarriedTexts_Licence();
// The version the title shows: the carried one, or texts::kDefaultVersion.
std::string CarriedTexts_Version();

} // namespace pack
