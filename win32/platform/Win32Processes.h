// The program's own file, title and arguments, and starting programs,
// through kernel32 and user32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32Processes final : public platform::Processes {
public:
    platform::ProgramInfo program() override;
    std::uint32_t start(const std::string& commandLine, bool focus) override;
    // GetCurrentDirectoryA.
    std::string currentDirectory() override;

    // The full path of the running program's file; empty on failure.
    static std::string moduleFileName();

    // The program's command line as UTF-8 (GetCommandLineW).
    static std::string commandLine();

    // The arguments of a command line: what follows the program name (quoted
    // or not), without the blanks in between.
    static std::string commandLineTail(const std::string& commandLine);
};

} // namespace win32
