// Texts the wizard's message boxes share, looked up in the one table of texts
// (shared/texts/Texts.h), where their defaults live. Every box the wizard
// itself opens is titled SetupTitle(); a box opened without a title (by the
// readers and checks it calls) carries the program's title instead,
// "setupclient", from its resource (see win32/ProgramTitle.h).
#pragma once

#include "shared/texts/Texts.h"

#include <string>

namespace client::mfrm {

using texts::Say;
using texts::TextId;

inline std::string SetupTitle() { return texts::Text(TextId::MessageTitle); }

// The install run's failure: a full disk and every cause the system does not
// name keep the long-standing text; the others say what the system said.
inline std::string InstallFailedText() { return texts::Text(TextId::MessageInstallFailed); }
inline std::string InstallFailedPathTooLongText(const std::string& path) {
    return Say(TextId::MessageInstallFailedPathTooLong, {{"path", path}});
}
inline std::string InstallFailedInUseText(const std::string& path) {
    return Say(TextId::MessageInstallFailedInUse, {{"path", path}});
}
inline std::string InstallFailedAccessDeniedText(const std::string& path) {
    return Say(TextId::MessageInstallFailedAccessDenied, {{"path", path}});
}
// Asked when a file to be replaced is held by a running program.
inline std::string FileInUseQuestion(const std::string& path) { return Say(TextId::MessageFileInUse, {{"path", path}}); }
// Asked before a setup installs an older version over a newer one.
inline std::string OlderVersionQuestion(const std::string& appName, const std::string& installed,
                                        const std::string& carried) {
    return Say(TextId::MessageOlderVersion, {{"installed", installed}, {"name", appName}, {"carried", carried}});
}
// Page 3 left for another folder than the installed version's: a second
// installation would leave one copy without an entry.
inline std::string InstalledElsewhereText(const std::string& appName, const std::string& folder) {
    return Say(TextId::MessageInstalledElsewhere, {{"name", appName}, {"folder", folder}});
}
// A setup for all users started without administrator rights.
inline std::string NeedsAdministratorText(const std::string& appName, const std::string& programFiles) {
    return Say(TextId::MessageNeedsAdministrator, {{"name", appName}, {"folder", programFiles}});
}
// Page 6 after a run that failed (and was undone).
inline std::string NotInstalledText(const std::string& appName) {
    return Say(TextId::Page6NotInstalled, {{"name", appName}});
}
// The setup directory is write-protected (or holds a script of its own) and
// no folder of the setup's own can be made in the temporary folder.
inline std::string NoWorkFolderText() { return texts::Text(TextId::MessageNoWorkFolder); }

} // namespace client::mfrm
