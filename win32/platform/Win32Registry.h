// The registry through advapi32. Roots are the predefined handle values
// (0x80000000 HKEY_CLASSES_ROOT ...), as the install scripts store them.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

// Every method returns a Win32 status. ERROR_SUCCESS means success. Root values outside the
// predefined range give ERROR_INVALID_HANDLE, and paths or names that are not UTF-8 give
// ERROR_NO_UNICODE_TRANSLATION.
class Win32Registry final : public platform::Registry {
public:
    // Opened with KEY_WRITE; key stays 0 unless the call succeeds.
    std::int32_t createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
    std::int32_t openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
    std::int32_t setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                          std::span<const std::uint8_t> data) override;
    std::int32_t closeKey(platform::RegistryKey key) override;
    std::int32_t deleteKey(std::uint32_t root, const std::string& path) override;
    std::int32_t valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) override;
    std::int32_t deleteValue(std::uint32_t root, const std::string& path, const std::string& name) override;
    // REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data come back as UTF-8 bytes, NULs included, and
    // data is empty on any failure.
    std::int32_t queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                            std::uint32_t& type, std::vector<std::uint8_t>& data) override;
};

} // namespace win32
