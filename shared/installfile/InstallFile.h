// Reader and writer of the InstallFile format (Install.dat, Uninstall.dat).
//
// Layout: "InstallFile" CR LF, then records to the end of the file. Each
// record is a kind byte and its fields; integers are 32-bit signed little
// endian, a text is a 32-bit length and that many bytes.
//   01 application: CarriedPath ApplicationName ProgramPath StartMenuFolder
//   02 file:        CarriedPath FilePath KeepOnUninstall(-1 / 0)
//   03 registry:    RootKey KeyPath ValueName ValueData
//   04 shortcut:    Folder LinkName TargetPath
// Any other byte between records is skipped.
//
// Texts. A file that InstallFile_Write writes holds UTF-8 and says so with a
// mark right behind the header's CR LF (and only there): a kind-05 record
// with the one text "UTF-8", the ten bytes
//   05  05 00 00 00  55 54 46 2D 38
// None of them is a record kind an older reader knows (01..04), so such a
// reader passes the mark over byte by byte, as any stray byte. A file
// without the mark (written before texts became UTF-8) holds code page 1252
// texts, which the reader converts to UTF-8. In a marked file a text that is
// not UTF-8 ends the reading like a record cut short.
//
// Additions an older reader passes over the same way: records whose every
// byte lies outside 01..04, so that no byte of them starts a record there.
// Their texts are 8 upper-case hex digits giving the byte count, then the
// bytes, none below 32 (a text with such a byte is not written: the build
// tool refuses them).
//   06 shortcut details, right behind its kind-04 record:
//                   Arguments Icon Description (written when any is given)
//   07 setting:     name value, behind the application record; written only
//                   where the script differs from the usual:
//                   "scope" "machine"           MachineScope
//                   "desktop_shortcut" "false"  DesktopShortcut false
// A read starts from the usual settings; a reader takes what it does not
// know in them as absent; one that cannot
// read such a record whole passes its kind byte over as a stray byte.
#pragma once

#include "shared/base/TextEncoding.h"
#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace shared {

enum class InstallFileStatus {
    Ok,
    NotFound,        // reported with the not-found message; the script is untouched
    NotAnInstallFile,// reported with the invalid-file message; lists emptied
    CutShort,        // a record ran past the end (or had a negative length, or the
                     // file could not be read on): reading stopped, earlier records kept
    ListFull,        // more than 32767 records of one kind: the extra ones were dropped
    TextNotUtf8,     // a marked file's text is not UTF-8: reading stopped at its record,
                     // earlier records kept (like CutShort)
};

// Fills `script` from the file at `path`. Only the not-found and invalid-file
// cases show a message (exclamation, OK, the program's application title);
// CutShort, ListFull and TextNotUtf8 are silent and only returned, so that the
// programs go on with what could be read. The texts read are UTF-8 either
// way; `form` (when given) learns how the file held them.
InstallFileStatus InstallFile_Read(platform::Machine& machine, const std::string& path, InstallScript& script,
                                   TextForm* form = nullptr);

// Creates or replaces the file at `path` with `script`. False when the path is
// empty or the file cannot be written completely; both show the write-error
// message (exclamation, OK, the program's application title).
bool InstallFile_Write(platform::Machine& machine, const std::string& path, const InstallScript& script);

// The bytes InstallFile_Write would store for `script` (UTF-8, marked).
std::vector<std::uint8_t> InstallFile_Serialize(const InstallScript& script);

// The same in the form of files written before texts became UTF-8: no mark,
// texts in code page 1252. Nothing when a text is not UTF-8 or holds a
// character that code page has no byte for.
std::optional<std::vector<std::uint8_t>> InstallFile_SerializeCodePage1252(const InstallScript& script);

std::array<std::uint8_t, 4> InstallFile_LongToBytes(std::int32_t value);
std::int32_t InstallFile_BytesToLong(std::span<const std::uint8_t, 4> bytes);

} // namespace shared
