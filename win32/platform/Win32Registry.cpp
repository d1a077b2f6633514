#include "win32/platform/Win32Registry.h"

#include "shared/base/HexText.h"

#include "win32/platform/Win32Trace.h"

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

// The key as the trace names it: the root's number and the path.
std::string keyName(std::uint32_t root, const std::string& path) { return "0x" + shared::hexText8(root) + "\\" + path; }

// A status the caller gets back, traced when it is a failure other than one
// of `answers`.
LONG traced(LONG status, const char* call, const std::string& detail,
            std::initializer_list<unsigned long> answers = {}) {
    if (status != ERROR_SUCCESS) traceFailure(call, static_cast<unsigned long>(status), detail, answers);
    return status;
}

// Whether the key holds subkeys: the system refuses to delete such a key
// (ERROR_ACCESS_DENIED), which keeps a parent key that others still use.
bool holdsSubkeys(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    const bool holds = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys > 0;
    RegCloseKey(key);
    return holds;
}

// Opens the key for reading its values; a missing key is an answer, not traced.
LONG openForReading(std::uint32_t root, const std::string& path, HKEY& opened) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    return traced(RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_QUERY_VALUE, &opened), "RegOpenKeyExA",
                  keyName(root, path), {ERROR_FILE_NOT_FOUND});
}

} // namespace

std::int32_t Win32Registry::createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY created = nullptr;
    DWORD disposition = 0;
    const LONG status = traced(RegCreateKeyExA(rootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_WRITE, nullptr, &created, &disposition),
                               "RegCreateKeyExA", keyName(root, path));
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(created);
    return status;
}

std::int32_t Win32Registry::openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY opened = nullptr;
    // A key that is not there yet the caller makes.
    const LONG status = traced(RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_WRITE, &opened), "RegOpenKeyExA",
                               keyName(root, path), {ERROR_FILE_NOT_FOUND});
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(opened);
    return status;
}

std::int32_t Win32Registry::setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                                     std::span<const std::uint8_t> data) {
    // An empty value gets a valid pointer all the same.
    static const BYTE none = 0;
    return traced(RegSetValueExA(toKey(key), name.c_str(), 0, type, data.empty() ? &none : data.data(),
                                 static_cast<DWORD>(data.size())),
                  "RegSetValueExA", name);
}

std::int32_t Win32Registry::closeKey(platform::RegistryKey key) {
    return traced(RegCloseKey(toKey(key)), "RegCloseKey", {});
}

std::int32_t Win32Registry::deleteKey(std::uint32_t root, const std::string& path) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    const LONG status = RegDeleteKeyA(rootKey, path.c_str());
    // A key that holds subkeys stays, as the caller meant: no failure.
    if (status == ERROR_ACCESS_DENIED && traceEnabled() && holdsSubkeys(rootKey, path)) return status;
    return traced(status, "RegDeleteKeyA", keyName(root, path), {ERROR_FILE_NOT_FOUND});
}

std::int32_t Win32Registry::valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) {
    names.clear();
    HKEY opened = nullptr;
    LONG status = openForReading(root, path, opened);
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
    return traced(status, "RegEnumValueA", keyName(root, path));
}

std::int32_t Win32Registry::deleteValue(std::uint32_t root, const std::string& path, const std::string& name) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    HKEY opened = nullptr;
    LONG status = traced(RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_SET_VALUE, &opened), "RegOpenKeyExA",
                         keyName(root, path), {ERROR_FILE_NOT_FOUND});
    if (status != ERROR_SUCCESS) return status;
    status = traced(RegDeleteValueA(opened, name.c_str()), "RegDeleteValueA", keyName(root, path) + " " + name,
                    {ERROR_FILE_NOT_FOUND});
    RegCloseKey(opened);
    return status;
}

std::int32_t Win32Registry::queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) {
    data.clear();
    HKEY opened = nullptr;
    LONG status = openForReading(root, path, opened);
    if (status != ERROR_SUCCESS) return status;
    // The size first, then the bytes; a value that grows in between is asked again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD valueType = 0;
        DWORD size = 0;
        status = RegQueryValueExA(opened, name.c_str(), nullptr, &valueType, nullptr, &size);
        if (status != ERROR_SUCCESS) break;
        data.resize(size);
        status = RegQueryValueExA(opened, name.c_str(), nullptr, &valueType, data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status == ERROR_SUCCESS) {
            data.resize(size);
            type = valueType;
        }
        break;
    }
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) data.clear();
    return traced(status, "RegQueryValueExA", keyName(root, path) + " " + name, {ERROR_FILE_NOT_FOUND});
}

} // namespace win32
