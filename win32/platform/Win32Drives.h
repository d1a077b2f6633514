// Drive type and free space through kernel32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32Drives final : public platform::Drives {
public:
    std::uint32_t driveType(const std::string& root) override;
    platform::FreeSpaceQuery freeBytesAvailable(const std::string& root, std::uint64_t& bytes) override;
    bool diskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                       std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) override;
};

} // namespace win32
