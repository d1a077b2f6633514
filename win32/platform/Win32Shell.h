// Special folders, shell links, the folder browser and the Windows folders
// through shell32, ole32 and kernel32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32Shell final : public platform::Shell {
public:
    std::optional<std::string> specialFolder(int csidl) override;
    std::string windowsDirectory() override;
    std::string systemDirectory() override;
    std::string temporaryDirectory() override;
    bool writeShellLink(const std::string& linkPath, const std::string& target,
                        const platform::ShellLinkDetails& details) override;
    std::string userProgramFiles() override;
    std::string browseForFolder(const std::string& title) override;
    std::string groupingSeparator() override;
    bool moveToRecycleBin(const std::string& path) override;
};

} // namespace win32
