// The installation script and install log as held in memory: one application
// record and three lists in file order. Install.dat and Uninstall.dat share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shared {

struct ApplicationRecord {
    std::string CarriedPath;
    std::string ApplicationName;
    std::string ProgramPath;
    std::string StartMenuFolder;

    bool operator==(const ApplicationRecord&) const = default;
};

struct FileEntry {
    std::string CarriedPath;
    std::string FilePath;
    bool KeepOnUninstall = false;

    bool operator==(const FileEntry&) const = default;
};

struct RegistryEntry {
    std::int32_t RootKey = 0;  // the root's Windows handle value, e.g. 0x80000001 for HKEY_CURRENT_USER
    std::string KeyPath;
    std::string ValueName;
    std::string ValueData;

    bool operator==(const RegistryEntry&) const = default;
};

struct ShortcutEntry {
    std::string Folder;  // relative to the Start-menu programs folder, or "%USERFOLDER%"
    std::string LinkName;
    std::string TargetPath;
    // Details of the link (empty: none). Icon is a path that may hold
    // placeholders, optionally followed by "," and the icon's index.
    std::string Arguments;
    std::string Icon;
    std::string Description;

    bool operator==(const ShortcutEntry&) const = default;
};

struct InstallScript {
    ApplicationRecord Application;
    std::vector<FileEntry> Files;
    std::vector<RegistryEntry> RegistryEntries;
    std::vector<ShortcutEntry> Shortcuts;
    // Installed for every user of the machine: the Start menu and desktop
    // of all users (the Apps & Features entry's root says so on its own).
    bool MachineScope = false;
    // Whether the desktop shortcut is proposed (page 5's box ticked, made
    // by a setup without its window).
    bool DesktopShortcut = true;

    bool operator==(const InstallScript&) const = default;
};

// The lists count in 16-bit signed integers.
inline constexpr std::size_t kInstallScriptMaxEntries = 32767;

} // namespace shared
