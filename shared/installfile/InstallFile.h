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
#pragma once

#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <array>
#include <cstdint>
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
};

// Fills `script` from the file at `path`. Only the not-found and invalid-file
// cases show a message (exclamation, OK, the program's application title);
// CutShort and ListFull are silent and only returned, so that the programs go
// on with what could be read.
InstallFileStatus InstallFile_Read(platform::Machine& machine, const std::string& path, InstallScript& script);

// Creates or replaces the file at `path` with `script`. False when the path is
// empty or the file cannot be written completely; both show the write-error
// message (exclamation, OK, the program's application title).
bool InstallFile_Write(platform::Machine& machine, const std::string& path, const InstallScript& script);

// The bytes InstallFile_Write would store for `script`.
std::vector<std::uint8_t> InstallFile_Serialize(const InstallScript& script);

std::array<std::uint8_t, 4> InstallFile_LongToBytes(std::int32_t value);
std::int32_t InstallFile_BytesToLong(std::span<const std::uint8_t, 4> bytes);

} // namespace shared
