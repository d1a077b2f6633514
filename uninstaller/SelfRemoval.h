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
//      started program's folder and log, and its caller's current folder
//      for relative names (/LOG=); reports its exit code; waits for
//      the started program to end; then, after a complete removal, deletes
//      the program file, the log and the emptied folder;
//   3. the copy's own file is deleted by the system when the copy ends (it
//      was opened for deletion on close, and the copy inherited that handle).
//
// The copy trusts nothing it is handed: it deletes the named program only
// when that is an uninstaller with its own bytes beside the log
// (HandOver_IsStartedProgram). Otherwise, and when no copy can be made (no
// usable temporary folder), the removal runs all the same but leaves the
// program file and its log in place (Mfrm::KeptProgram) and ends as not
// complete (exit code 3): the program can be run again to finish.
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
    // The folder the started program was started in, where its caller meant
    // relative names; empty when not told.
    std::string callerDirectory;

    bool operator==(const HandOver&) const = default;
};

// "LAUNCHER;PIPE;PATH|FOLDER", the numbers in decimal; "|FOLDER" only with a
// caller's folder ("|" stands in no path).
std::string HandOver_Format(const HandOver& handOver);
// Nothing for a text that is not such a hand-over (numbers missing, not
// decimal or zero; no path, or a path that names no file in a folder; a "|"
// without a folder after it, or a second one).
std::optional<HandOver> HandOver_Parse(const std::string& text);

// Whether the program started by the user hands its run to a copy: only
// when the install log lies beside it, so that a run that only reports the
// missing log stays where it is.
bool HandOver_IsWanted(platform::Machine& machine, const platform::ProgramInfo& program);

// The copy's view of itself: the started program's folder and name, so that
// it finds the log and the placeholders expand as for the started program;
// the copy's own title and arguments.
platform::ProgramInfo HandOver_OriginalProgram(platform::ProgramInfo copy, const std::string& originalProgram);

// The name of the uninstaller's program file, the only one the copy deletes.
inline constexpr char kUninstallerFileName[] = "Uninstall.exe";

// Whether the copy may delete programFile as the started program: a plain
// file named Uninstall.exe (any letter case), no link, in the same folder as
// the log at logPath (the folder itself, not only its text), holding the
// very bytes of ownFile (the copy's own program file). A hand-over that
// names anything else (a user's document with a log planted beside it, or
// another program) is not trusted, and that file is kept.
bool HandOver_IsStartedProgram(platform::Machine& machine, const std::string& programFile,
                               const std::string& ownFile, const std::string& logPath);

// Writes the copy: a new file "Uninstall-XXXXXXXX.exe" in `folder` (with its
// "\") holding the bytes of the program file `self`, the hex digits drawn
// from seed. Only a name that is taken already leads to the next one, up to
// kCopyNameTries names; any other failure (no usable temporary folder) ends
// the tries at once. Its path, or empty when no copy was made (a copy cut
// short is deleted).
inline constexpr int kCopyNameTries = 100;
std::string HandOver_WriteCopy(platform::FileSystem& files, const std::string& self, const std::string& folder,
                               std::uint32_t seed);

// After a complete removal, in the copy, once the started program has ended:
// deletes programFile, then the log and the own folder when it is empty and
// not a folder that holds more than the application (drive roots, the
// Windows folders, Program Files, the profile and the other special folders
// of Uninstall_IsSharedFolder). A program file that cannot be deleted keeps
// the log, so that the uninstaller can still be run; a link at the log's
// name is not deleted. While the deletion
// fails (a program that started the uninstaller may still hold it for a
// moment) it is tried again, kOwnFileTries times in all, kOwnFileRetryMs
// apart. True when the program file and the log are gone.
inline constexpr int kOwnFileTries = 20;
inline constexpr std::uint32_t kOwnFileRetryMs = 50;
bool Uninstall_RemoveOwnFiles(platform::Machine& machine, const std::string& programFile,
                              const UninstallDirectories& directories);

} // namespace uninstaller
