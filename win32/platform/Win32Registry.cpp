#include "win32/platform/Win32Registry.h"

#include <windows.h>

namespace win32 {
namespace {

// The predefined roots, HKEY_CLASSES_ROOT (0x80000000) up to
// HKEY_DYN_DATA (0x80000006). Any other value would be taken by the system
// as an ordinary handle, possibly one this process holds for something
// else: it is refused instead.
bool toRootKey(std::uint32_t root, HKEY& key) {
    if (root < 0x80000000u || root > 0x80000006u) return false;
    // The predefined handles are the 32-bit values sign-extended to the
    // pointer width (as <winreg.h> defines them).
    key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(root))));
    return true;
}

HKEY toKey(platform::RegistryKey key) { return reinterpret_cast<HKEY>(key); }

} // namespace

std::int32_t Win32Registry::createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY created = nullptr;
    DWORD disposition = 0;
    const LONG status = RegCreateKeyExA(rootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                        nullptr, &created, &disposition);
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(created);
    return status;
}

std::int32_t Win32Registry::openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_WRITE, &opened);
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(opened);
    return status;
}

std::int32_t Win32Registry::setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                                     std::span<const std::uint8_t> data) {
    // An empty value gets a valid pointer all the same.
    static const BYTE none = 0;
    return RegSetValueExA(toKey(key), name.c_str(), 0, type, data.empty() ? &none : data.data(),
                          static_cast<DWORD>(data.size()));
}

std::int32_t Win32Registry::closeKey(platform::RegistryKey key) {
    return RegCloseKey(toKey(key));
}

std::int32_t Win32Registry::deleteKey(std::uint32_t root, const std::string& path) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    return RegDeleteKeyA(rootKey, path.c_str());
}

std::int32_t Win32Registry::valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) {
    names.clear();
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_QUERY_VALUE, &opened);
    if (status != ERROR_SUCCESS) return status;
    // Value names hold at most 16,383 characters.
    std::vector<char> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        status = RegEnumValueA(opened, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), length);
    }
    RegCloseKey(opened);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    names.clear();
    return status;
}

std::int32_t Win32Registry::deleteValue(std::uint32_t root, const std::string& path, const std::string& name) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_SET_VALUE, &opened);
    if (status != ERROR_SUCCESS) return status;
    status = RegDeleteValueA(opened, name.c_str());
    RegCloseKey(opened);
    return status;
}

} // namespace win32
