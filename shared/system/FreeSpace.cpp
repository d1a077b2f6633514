/*
 * Reports free bytes on a drive, trying the 64-bit query first and falling back to sector
 * arithmetic where that query is not available.
 */
#include "shared/system/FreeSpace.h"

namespace shared {

double GFFileAccess_GetFreeSpace(platform::Machine& machine, const std::string& root) {
    std::uint64_t bytes = 0;
    switch (machine.drives.freeBytesAvailable(root, bytes)) {
    case platform::FreeSpaceQuery::Ok: return static_cast<double>(bytes);
    case platform::FreeSpaceQuery::Failed: return 0;
    case platform::FreeSpaceQuery::NotAvailable: break;
    }
    // Only systems without the 64-bit call get here.
    std::uint32_t bytesPerSector = 0, sectorsPerCluster = 0, freeClusters = 0;
    if (!machine.drives.diskFreeSpace(root, bytesPerSector, sectorsPerCluster, freeClusters)) return 0;
    // The product is taken in double, so 32-bit factors cannot overflow; e.g. 512 × 8 × 1,000,000
    // = 4,096,000,000 bytes.
    return static_cast<double>(bytesPerSector) * static_cast<double>(sectorsPerCluster) *
           static_cast<double>(freeClusters);
}

} // namespace shared
