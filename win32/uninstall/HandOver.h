// The system's part of the uninstaller's self-removal
// (uninstaller/SelfRemoval.h says what happens and why): the program the
// user started hands its run to a copy of itself in the temporary folder and
// returns the copy's exit code; the copy reports that code, waits for the
// started program's end, and only then removes its files.
#pragma once

#include "shared/platform/Platform.h"

#include <functional>
#include <optional>
#include <string>

namespace win32 {

// In the program the user started: when the install log lies beside it,
// starts a copy of itself (same arguments, this program's current folder in
// the hand-over) and returns the copy's exit code once the copy reports it.
// Nothing when this program runs the uninstaller itself: no log beside it,
// or no copy could be made or started.
std::optional<int> HandOver_RunCopy(platform::Machine& machine);

// In the copy: what the started program handed over. Read once, at the
// start; the environment variable is cleared, so that nothing this program
// starts takes it for its own.
class HandOverCopy {
public:
    static std::optional<HandOverCopy> fromEnvironment();

    // The started program's file, for the copy's view of itself.
    const std::string& originalProgram() const { return originalProgram_; }
    // The folder the started program was started in; empty when not told.
    const std::string& callerDirectory() const { return callerDirectory_; }

    // Reports the exit code to the started program, waits for its end, then
    // runs removeOwnFiles (the started program's file is free only then).
    // Returns the exit code.
    int finish(int exitCode, const std::function<void()>& removeOwnFiles);

private:
    HandOverCopy(void* launcher, void* resultPipe, std::string originalProgram, std::string callerDirectory)
        : launcher_(launcher), resultPipe_(resultPipe), originalProgram_(std::move(originalProgram)),
          callerDirectory_(std::move(callerDirectory)) {}

    void* launcher_;
    void* resultPipe_;
    std::string originalProgram_;
    std::string callerDirectory_;
};

// The machine's processes as the copy reports them: the started program's
// folder and name (uninstaller::HandOver_OriginalProgram), and the folder it
// was started in.
class OriginalProgramProcesses final : public platform::Processes {
public:
    OriginalProgramProcesses(platform::Processes& inner, std::string originalProgram, std::string callerDirectory)
        : inner_(inner), originalProgram_(std::move(originalProgram)), callerDirectory_(std::move(callerDirectory)) {}
    platform::ProgramInfo program() override;
    std::uint32_t start(const std::string& commandLine, bool focus) override {
        return inner_.start(commandLine, focus);
    }
    std::string currentDirectory() override;

private:
    platform::Processes& inner_;
    std::string originalProgram_;
    std::string callerDirectory_;
};

} // namespace win32
