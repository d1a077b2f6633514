// Texts the wizard's message boxes share. Every box the wizard itself opens
// is titled kSetupTitle; a box opened without a title (by the readers and
// checks it calls) carries the program's title instead, "setupclient", from
// its resource (see win32/ProgramTitle.h).
#pragma once

#include <string>

namespace client::mfrm {

inline constexpr char kSetupTitle[] = "Setup";

// The install run's failure: a full disk and every cause the system does not
// name keep the long-standing text; the others say what the system said.
inline constexpr char kInstallFailedText[] =
    "The installation was not successful. Please verify there is enough space available on the target drive and "
    "try again !";
inline std::string InstallFailedPathTooLongText(const std::string& path) {
    return "The installation was not successful: the path '" + path +
           "' is too long for the system. Please choose a shorter target directory and try again !";
}
inline std::string InstallFailedInUseText(const std::string& path) {
    return "The installation was not successful: the file '" + path +
           "' is in use by another program. Please close that program and try again !";
}
inline std::string InstallFailedAccessDeniedText(const std::string& path) {
    return "The installation was not successful: access to '" + path +
           "' was denied. Please choose another target directory and try again !";
}
// Asked when a file to be replaced is held by a running program.
inline std::string FileInUseQuestion(const std::string& path) {
    return "The file " + path + " is in use by another program.\nClose that program and press 'Retry', or press "
           "'Cancel' to undo the installation.";
}
// Asked before a setup installs an older version over a newer one.
inline std::string OlderVersionQuestion(const std::string& appName, const std::string& installed,
                                        const std::string& carried) {
    return "Version " + installed + " of " + appName + " is installed, newer than version " + carried +
           " that this Setup brings. Do you want to install the older version over it ?";
}
// Page 3 left for another folder than the installed version's: a second
// installation would leave one copy without an entry.
inline std::string InstalledElsewhereText(const std::string& appName, const std::string& folder) {
    return appName + " is already installed in '" + folder +
           "'. Setup updates it there.\nTo install it into another folder, uninstall it first.";
}
// A setup for all users started without administrator rights.
inline std::string NeedsAdministratorText(const std::string& appName, const std::string& programFiles) {
    return "Setup installs " + appName + " for all users of this computer, which needs administrator rights: "
           "it cannot create folders in '" + programFiles + "' or register programs for all users.\n"
           "Please start Setup again as an administrator.";
}
// Page 6 after a run that failed (and was undone).
inline std::string NotInstalledText(const std::string& appName) {
    return appName + " has not been installed completely !\r\n\r\nNothing of it was left on this computer. "
                     "Please run Setup again.";
}
// The setup directory is write-protected (or holds a script of its own) and
// no folder of the setup's own can be made in the temporary folder.
inline constexpr char kNoWorkFolderText[] =
    "Sorry, Setup cannot unpack its files: neither the current directory nor the temporary folder can be "
    "used.";

} // namespace client::mfrm
