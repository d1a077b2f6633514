/*
 * Chooses a default install folder: Program Files on the Windows drive, unless a per-user setup
 * cannot create folders there. Rights to create folders are tested by making and removing a probe
 * folder, and registry rights by opening the installed-programs key.
 */
#include "shared/system/InstallPlace.h"

#include "shared/base/PathText.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/system/Paths.h"
#include "shared/system/ShellRegistration.h"

namespace shared {

namespace {

// A planted folder of the probe's name is never taken for ours: a few
// fresh names, then the answer is no.
constexpr int kProbeAttempts = 8;

} // namespace

std::string InstallPlace_ProgramFiles(platform::Machine& machine) {
    // Path_GetRoot of "C:\Windows" gives "C:\", so this returns "C:\Program Files\".
    return Path_GetRoot(GFShellRegistration_GetWindowsDirectory(machine)) + "Program Files\\";
}

bool InstallPlace_CanCreateFolderIn(platform::Machine& machine, const std::string& folder,
                                    const std::function<std::string()>& probeName) {
    const std::string parent = shared::withBackslash(folder);
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        const std::string probe = parent + probeName();
        // A name that already exists is skipped for a fresh one, so an existing folder is never
        // removed.
        if (machine.files.attributes(probe)) continue;
        if (!machine.files.createDirectory(probe)) return false;
        // The removal result is ignored; only the creation decides the answer.
        machine.files.removeDirectory(probe);
        return true;
    }
    return false;
}

std::string InstallPlace_Proposed(platform::Machine& machine, const std::string& appName, bool machineScope,
                                  const std::function<std::string()>& probeName) {
    const std::string programFiles = InstallPlace_ProgramFiles(machine);
    // A machine-scope setup takes Program Files without probing; a per-user one falls back only if
    // the probe fails and the user's folder is known.
    if (!machineScope && !InstallPlace_CanCreateFolderIn(machine, programFiles, probeName)) {
        const std::string own = machine.shell.userProgramFiles();
        // E.g. own "X:\Progs" and appName "App" give "X:\Progs\App\".
        if (!own.empty()) return shared::withBackslash(shared::withBackslash(own) + appName);
    }
    return shared::withBackslash(programFiles + appName);
}

bool InstallPlace_CanWriteMachineRegistry(platform::Machine& machine) {
    std::string key = kAppsEntryKeyPrefix;
    key.pop_back();  // the key itself, without the "\" before an entry's name
    platform::RegistryKey handle = 0;
    // Any nonzero result counts as no access; the handle is closed straight away since opening is
    // the whole test.
    if (machine.registry.openKey(static_cast<std::uint32_t>(kAppsEntryMachineRoot), key, handle) != 0) return false;
    machine.registry.closeKey(handle);
    return true;
}

} // namespace shared
