// The setup program's exit codes, the same with and without its window
// (the wizard returns those that can happen there).
#pragma once

namespace client {

enum class SetupExitCode : int {
    Installed = 0,
    BadCommandLine = 1,      // an unknown switch, a switch without its value, a log file that cannot be created
    SetupFileDamaged = 2,    // the setup file itself is damaged or incomplete
    TargetNotUsable = 3,     // target folder invalid or not writable, not enough space, no folder to unpack into
    InstallRunFailed = 4,    // a file of the application was not extracted, decompressed or written
    LogOrShortcutsFailed = 5,// installed, but the install log or a shortcut could not be written
    Cancelled = 6,           // the user aborted (only with the window)
    OlderThanInstalled = 7,  // a newer version is installed (with /S, unless /DOWNGRADE allows it)
};

// The words of the log's "Result:" line.
inline const char* SetupExitCode_Text(SetupExitCode code) {
    switch (code) {
    case SetupExitCode::Installed: return "installed";
    case SetupExitCode::BadCommandLine: return "bad command line";
    case SetupExitCode::SetupFileDamaged: return "setup file damaged or incomplete";
    case SetupExitCode::TargetNotUsable: return "target folder not usable";
    case SetupExitCode::InstallRunFailed: return "install run failed";
    case SetupExitCode::LogOrShortcutsFailed: return "installed, but the install log or shortcuts not written";
    case SetupExitCode::Cancelled: return "cancelled";
    case SetupExitCode::OlderThanInstalled: return "a newer version is installed";
    }
    return "";
}

} // namespace client
