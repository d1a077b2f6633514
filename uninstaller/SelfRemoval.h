// The uninstaller removes itself too: its program file, the install log and
// the installation folder. A running program cannot delete its own file, so
// the program the user starts in the installation folder hands the run to a
// copy of itself in the temporary folder (win32/uninstall/HandOver.h does
// the system's part):
//
//   1. started program: copies itself to a new file with a name of its own
//      in the temporary folder (created there, never an existing one),
//      starts it with the same arguments and the hand-over
//      text below in its environment, and waits for the copy's exit code,
//      which it returns as its own;
//   2. copy: runs the uninstaller as the started program would, with the
//      started program's folder and log; reports its exit code; waits for
//      the started program to end; then, after a complete removal, deletes
//      the program file, the log and the emptied folder;
//   3. the copy's own file is deleted by the system when the copy ends (it
//      was opened for deletion on close, and the copy inherited that handle).
//
// This file holds the decisions; they do not depend on the system.
#pragma once

#include "shared/platform/Platform.h"
#include "uninstaller/Removal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace uninstaller {

// The environment variable that carries the hand-over text to the copy.
// The command line stays exactly the user's, so the copy reads its
// arguments as the started program would.
inline constexpr char kHandOverVariable[] = "UNINSTALL_HANDOVER";

// What the started program tells its copy. The handles are values in the
// copy's handle table (inherited).
struct HandOver {
    std::uint64_t launcher = 0;    // the started program's process, to wait for its end
    std::uint64_t resultPipe = 0;  // where the copy writes its exit code
    std::string originalProgram;   // the started program's file, a full path

    bool operator==(const HandOver&) const = default;
};

// "LAUNCHER;PIPE;PATH", the numbers in decimal.
std::string HandOver_Format(const HandOver& handOver);
// Nothing for a text that is not such a hand-over (numbers missing, not
// decimal or zero; no path, or a path that names no file in a folder).
std::optional<HandOver> HandOver_Parse(const std::string& text);

// Whether the program started by the user hands its run to a copy: only
// when the install log lies beside it, so that a run that only reports the
// missing log stays where it is.
bool HandOver_IsWanted(platform::Machine& machine, const platform::ProgramInfo& program);

// The copy's view of itself: the started program's folder and name, so that
// it finds the log and the placeholders expand as for the started program;
// the copy's own title and arguments.
platform::ProgramInfo HandOver_OriginalProgram(platform::ProgramInfo copy, const std::string& originalProgram);

// After a complete removal, in the copy, once the started program has ended:
// deletes programFile, then the log and the own folder when it is empty and
// not a folder that holds more than the application (drive roots, the
// Windows folders, Program Files, the profile and the other special folders
// of Uninstall_IsSharedFolder). A program file that cannot be deleted keeps
// the log, so that the uninstaller can still be run. While the deletion
// fails (a program that started the uninstaller may still hold it for a
// moment) it is tried again, kOwnFileTries times in all, kOwnFileRetryMs
// apart. True when the program file and the log are gone.
inline constexpr int kOwnFileTries = 20;
inline constexpr std::uint32_t kOwnFileRetryMs = 50;
bool Uninstall_RemoveOwnFiles(platform::Machine& machine, const std::string& programFile,
                              const UninstallDirectories& directories);

} // namespace uninstaller
