// The uninstaller's exit codes, the same with and without its window (the
// window returns those that can happen there).
#pragma once

namespace uninstaller {

enum class UninstallExitCode : int {
    Removed = 0,         // everything the install log records is removed
    BadCommandLine = 1,  // an unknown switch, a switch without its value, a log file that cannot be created
    LogNotFound = 2,     // Uninstall.dat missing beside the program, or not an install log
    NotAllRemoved = 3,   // finished, but some files could not be removed (skipped)
    Cancelled = 4,       // the user answered No (only with the window)
};

// The words of the log's "Result:" line.
inline const char* UninstallExitCode_Text(UninstallExitCode code) {
    switch (code) {
    case UninstallExitCode::Removed: return "removed";
    case UninstallExitCode::BadCommandLine: return "bad command line";
    case UninstallExitCode::LogNotFound: return "install log not found or unreadable";
    case UninstallExitCode::NotAllRemoved: return "not all files removed";
    case UninstallExitCode::Cancelled: return "cancelled";
    }
    return "";
}

} // namespace uninstaller
