/*
 * Exposes special folders, shortcuts and the Windows and system directories under the
 * GFShellRegistration names. The shortcut calls forward unchanged, owner included, to
 * ShellLink_Create and ShellLink_Remove. Directory texts from the shell go through directoryText,
 * which cuts them at the first NUL and appends a backslash unless nothing is left.
 */
#include "shared/system/ShellRegistration.h"

#include "shared/base/PathText.h"
#include "shared/system/ShellLinks.h"

namespace shared {

namespace {

// As the system's buffers are read: cut at the first NUL, "\" appended.
std::string directoryText(std::string text) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    text = shared::withBackslashUnlessEmpty(std::move(text));
    return text;
}

} // namespace

std::string GFShellRegistration_GetSpecialFolder(platform::Machine& machine, int folderNumber) {
    auto path = machine.shell.specialFolder(folderNumber);
    // When the shell gives no folder, the result is the empty text, with no backslash.
    return path ? directoryText(*path) : std::string();
}

bool GFShellRegistration_CreateShellLink(platform::Machine& machine, const std::string& folder,
                                         const std::string& linkName, const std::string& targetPath,
                                         const platform::ShellLinkDetails& details, LinkOwner owner) {
    return ShellLink_Create(machine, folder, linkName, targetPath, details, owner);
}

bool GFShellRegistration_RemoveShellLink(platform::Machine& machine, const std::string& folder,
                                         const std::string& linkName, LinkOwner owner) {
    return ShellLink_Remove(machine, folder, linkName, owner);
}

std::string GFShellRegistration_GetWindowsDirectory(platform::Machine& machine) {
    return directoryText(machine.shell.windowsDirectory());
}

std::string GFShellRegistration_GetSystemDirectory(platform::Machine& machine) {
    return directoryText(machine.shell.systemDirectory());
}

} // namespace shared
