// The application's entry in the system's list of installed programs (Apps &
// Features), registered for the current user under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\<id>,
// or for all users (a setup for the whole machine) under the same key of
// HKEY_LOCAL_MACHINE.
//
// The entry travels in the installation script as ordinary registry records,
// so no stored format changes: the build tool writes the values it knows
// (DisplayName, DisplayVersion, Publisher, EstimatedSize, NoModify, NoRepair),
// all as text like every script record. The setup program recognises the key
// and adds at install time what only the install knows (InstallLocation,
// UninstallString, QuietUninstallString, DisplayIcon); those records join the
// script's list, so the install log records every value and the uninstaller
// deletes the key with the others. A script without such a key registers
// nothing new; an older setup program writes the build tool's values as
// plain text values, and an older uninstaller still removes them.
#pragma once

#include "shared/installfile/InstallScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shared {

inline constexpr std::int32_t kAppsEntryRoot = static_cast<std::int32_t>(0x80000001u);  // HKEY_CURRENT_USER
inline constexpr std::int32_t kAppsEntryMachineRoot = static_cast<std::int32_t>(0x80000002u);  // HKEY_LOCAL_MACHINE
inline constexpr char kAppsEntryKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The uninstaller's file name in the installation folder.
inline constexpr char kAppsEntryUninstaller[] = "Uninstall.exe";

// The key of the entry with this id.
std::string AppsEntry_KeyPath(const std::string& id);

// The records the build tool puts into the script. A value left empty
// (version, publisher) is not written. installedBytes is rounded up to KB.
// root: kAppsEntryRoot or kAppsEntryMachineRoot.
std::vector<RegistryEntry> AppsEntry_ScriptEntries(const std::string& id, const std::string& displayName,
                                                   const std::string& version, const std::string& publisher,
                                                   std::uint64_t installedBytes, std::int32_t root = kAppsEntryRoot);

// The key path of the first record of `entries` that lies in an entry's key
// (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, the prefix above, then one key
// name), as the record spells it; nothing when there is none.
std::optional<std::string> AppsEntry_KeyOfScript(const std::vector<RegistryEntry>& entries);

// The root of that record; kAppsEntryRoot when there is none.
std::int32_t AppsEntry_RootOfScript(const std::vector<RegistryEntry>& entries);

// Whether the record is one of an entry's number values (EstimatedSize,
// NoModify, NoRepair): written as a DWORD, its text being the number.
bool AppsEntry_IsNumberValue(const RegistryEntry& entry);

// The records that only the install knows, in the key `keyPath`: the
// installation folder (without its trailing "\" unless it is a drive root),
// the quoted uninstaller in it, the same with " /S", and the icon: the
// application's program when programPath (expanded) is not empty, otherwise
// the uninstaller.
std::vector<RegistryEntry> AppsEntry_InstallEntries(const std::string& keyPath, const std::string& targetDir,
                                                    const std::string& programPath,
                                                    std::int32_t root = kAppsEntryRoot);

} // namespace shared
