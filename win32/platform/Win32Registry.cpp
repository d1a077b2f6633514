#include "win32/platform/Win32Registry.h"

#include "shared/base/HexText.h"

#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <cstring>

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

// The status of a key path or value name that is no UTF-8 text.
constexpr LONG kNoText = ERROR_NO_UNICODE_TRANSLATION;

// Texts stored as values (with their NULs) are UTF-8 to the caller and
// UTF-16 in the registry.
bool holdsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Whether the key holds subkeys: the system refuses to delete such a key
// (ERROR_ACCESS_DENIED), which keeps a parent key that others still use.
bool holdsSubkeys(HKEY root, const WideText& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    const bool holds = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys > 0;
    RegCloseKey(key);
    return holds;
}

// Opens the key with `access`; a missing key is an answer, not traced.
LONG openKeyFor(std::uint32_t root, const std::string& path, REGSAM access, HKEY& opened) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    const WideText widePath = toWide(path, "RegOpenKeyExW");
    if (!widePath) return kNoText;
    return traced(RegOpenKeyExW(rootKey, widePath.c_str(), 0, access, &opened), "RegOpenKeyExW", keyName(root, path),
                  {ERROR_FILE_NOT_FOUND});
}

} // namespace

std::int32_t Win32Registry::createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    const WideText widePath = toWide(path, "RegCreateKeyExW");
    if (!widePath) return kNoText;
    HKEY created = nullptr;
    DWORD disposition = 0;
    const LONG status = traced(RegCreateKeyExW(rootKey, widePath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_WRITE, nullptr, &created, &disposition),
                               "RegCreateKeyExW", keyName(root, path));
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(created);
    return status;
}

std::int32_t Win32Registry::openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    key = 0;
    HKEY opened = nullptr;
    // A key that is not there yet the caller makes.
    const LONG status = openKeyFor(root, path, KEY_WRITE, opened);
    if (status == ERROR_SUCCESS) key = reinterpret_cast<platform::RegistryKey>(opened);
    return status;
}

std::int32_t Win32Registry::setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                                     std::span<const std::uint8_t> data) {
    const WideText wideName = toWide(name, "RegSetValueExW");
    if (!wideName) return kNoText;
    WideText text;
    if (holdsText(type)) {
        text = toWide({reinterpret_cast<const char*>(data.data()), data.size()}, "RegSetValueExW");
        if (!text) return kNoText;
        data = {reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() * sizeof(wchar_t)};
    }
    // An empty value gets a valid pointer all the same.
    static const BYTE none = 0;
    return traced(RegSetValueExW(toKey(key), wideName.c_str(), 0, type, data.empty() ? &none : data.data(),
                                 static_cast<DWORD>(data.size())),
                  "RegSetValueExW", name);
}

std::int32_t Win32Registry::closeKey(platform::RegistryKey key) {
    return traced(RegCloseKey(toKey(key)), "RegCloseKey", {});
}

std::int32_t Win32Registry::deleteKey(std::uint32_t root, const std::string& path) {
    HKEY rootKey;
    if (!toRootKey(root, rootKey)) return ERROR_INVALID_HANDLE;
    const WideText widePath = toWide(path, "RegDeleteKeyW");
    if (!widePath) return kNoText;
    const LONG status = RegDeleteKeyW(rootKey, widePath.c_str());
    // A key that holds subkeys stays, as the caller meant: no failure.
    if (status == ERROR_ACCESS_DENIED && traceEnabled() && holdsSubkeys(rootKey, widePath)) return status;
    return traced(status, "RegDeleteKeyW", keyName(root, path), {ERROR_FILE_NOT_FOUND});
}

std::int32_t Win32Registry::valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) {
    names.clear();
    HKEY opened = nullptr;
    LONG status = openKeyFor(root, path, KEY_QUERY_VALUE, opened);
    if (status != ERROR_SUCCESS) return status;
    // Value names hold at most 16,383 characters.
    WideText name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        status = RegEnumValueW(opened, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        auto text = toUtf8(name.c_str(), static_cast<int>(length));
        if (!text) {
            status = kNoText;
            break;
        }
        names.push_back(std::move(*text));
    }
    RegCloseKey(opened);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    names.clear();
    return traced(status, "RegEnumValueW", keyName(root, path));
}

std::int32_t Win32Registry::deleteValue(std::uint32_t root, const std::string& path, const std::string& name) {
    const WideText wideName = toWide(name, "RegDeleteValueW");
    if (!wideName) return kNoText;
    HKEY opened = nullptr;
    LONG status = openKeyFor(root, path, KEY_SET_VALUE, opened);
    if (status != ERROR_SUCCESS) return status;
    status = traced(RegDeleteValueW(opened, wideName.c_str()), "RegDeleteValueW", keyName(root, path) + " " + name,
                    {ERROR_FILE_NOT_FOUND});
    RegCloseKey(opened);
    return status;
}

std::int32_t Win32Registry::queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) {
    data.clear();
    const WideText wideName = toWide(name, "RegQueryValueExW");
    if (!wideName) return kNoText;
    HKEY opened = nullptr;
    LONG status = openKeyFor(root, path, KEY_QUERY_VALUE, opened);
    if (status != ERROR_SUCCESS) return status;
    // The size first, then the bytes; a value that grows in between is asked again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD valueType = 0;
        DWORD size = 0;
        status = RegQueryValueExW(opened, wideName.c_str(), nullptr, &valueType, nullptr, &size);
        if (status != ERROR_SUCCESS) break;
        data.resize(size);
        status = RegQueryValueExW(opened, wideName.c_str(), nullptr, &valueType, data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status == ERROR_SUCCESS) {
            data.resize(size);
            type = valueType;
        }
        break;
    }
    RegCloseKey(opened);
    if (status == ERROR_SUCCESS && holdsText(type)) {
        // Whole UTF-16 units; an odd last byte is no character.
        // Whole UTF-16 units (an odd last byte is no character), in the
        // vector's own memory, which is aligned for any type.
        auto utf8 = toUtf8(reinterpret_cast<const wchar_t*>(data.data()), static_cast<int>(data.size() / 2));
        if (utf8) {
            data.resize(utf8->size());
            std::memcpy(data.data(), utf8->data(), utf8->size());
        } else {
            status = kNoText;
        }
    }
    if (status != ERROR_SUCCESS) data.clear();
    return traced(status, "RegQueryValueExW", keyName(root, path) + " " + name, {ERROR_FILE_NOT_FOUND});
}

} // namespace win32
