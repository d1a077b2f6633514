// The Win32 registry calls against Wine's registry, read back with the
// query calls.
#include "win32/platform/Win32Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Root numbers as the tests hand them to Win32Registry; rootHandle turns them into handles only
// for the test's own direct reads and existence checks.
constexpr std::uint32_t kCurrentUser = 0x80000001;
constexpr std::uint32_t kLocalMachine = 0x80000002;

// Maps kCurrentUser to HKEY_CURRENT_USER and every other number to HKEY_LOCAL_MACHINE, so it is
// meant only for the two roots the parameterised suite uses.
HKEY rootHandle(std::uint32_t root) { return root == kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Outcome of a direct read: status is the first failing call's status, or the second query's
// status once the key opened and the value was found.
struct ReadValue {
    LONG status = -1;
    DWORD type = 0;
    std::vector<std::uint8_t> data;
};

// Reads a value with the plain A calls, independently of Win32Registry. The first query only
// reports type and byte size; the second fills a buffer of exactly that size.
ReadValue query(std::uint32_t root, const std::string& path, const std::string& name) {
    ReadValue value;
    HKEY key;
    value.status = RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &key);
    if (value.status != ERROR_SUCCESS) return value;
    DWORD size = 0;
    value.status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        value.data.resize(size);
        // For a zero-length value the buffer stays empty, so a null pointer with size 0 is passed
        // instead of an empty vector's data pointer.
        value.status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                        value.data.empty() ? nullptr : value.data.data(), &size);
    }
    RegCloseKey(key);
    return value;
}

// True only if the key opens for reading; the handle is closed again at once.
bool keyExists(std::uint32_t root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Takes an explicit byte count so the trailing NUL is kept, e.g. bytesOf("default", 8) is the
// seven letters plus the NUL.
std::vector<std::uint8_t> bytesOf(const char* text, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(text), reinterpret_cast<const std::uint8_t*>(text) + size};
}

// Runs under both roots; each test gets a fresh Win32Registry object. The path is two levels below
// Software, and both levels are new.
class Win32RegistryTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    win32::Win32Registry registry;
    const std::string path = "Software\\Installer Platform Test\\Level";
};

TEST_P(Win32RegistryTest, CreatesWritesAndDeletesKeysAndValues) {
    const std::uint32_t root = GetParam();
    platform::RegistryKey key = 0;
    // Requires a clean registry: a key left over from an interrupted run fails this first
    // assertion.
    ASSERT_EQ(registry.openKey(root, path, key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(registry.createKey(root, path, key), ERROR_SUCCESS);
    ASSERT_NE(key, 0u);

    // The text is 22 characters, so 23 bytes with the NUL; the same bytes must come back from the
    // direct read.
    const auto text = bytesOf("C:\\Program Files\\Demo\\", 23); // with its NUL
    // Four raw bytes for a REG_DWORD; the read-back compares them byte for byte, in the same
    // order.
    const std::uint8_t number[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(registry.setValue(key, "Path", REG_SZ, text), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "", REG_SZ, bytesOf("default", 8)), ERROR_SUCCESS);
    // An empty byte vector must still create the value, with zero-length data.
    EXPECT_EQ(registry.setValue(key, "Empty", REG_BINARY, {}), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "Number", REG_DWORD, number), ERROR_SUCCESS);
    // The key is closed before checking, so every check below goes through a separate handle
    // opened by query.
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);

    auto value = query(root, path, "Path");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.data, text);
    value = query(root, path, "");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.data, bytesOf("default", 8));
    value = query(root, path, "Empty");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_TRUE(value.data.empty());
    value = query(root, path, "Number");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value.data, std::vector<std::uint8_t>(number, number + 4));

    // An existing key opens (and creates again) without losing its values.
    ASSERT_EQ(registry.openKey(root, path, key), ERROR_SUCCESS);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
    // createKey on a key that already exists succeeds, and the read that follows shows that Path
    // kept its text.
    ASSERT_EQ(registry.createKey(root, path, key), ERROR_SUCCESS);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
    EXPECT_EQ(query(root, path, "Path").data, text);

    // A key with a subkey stays; leaves first.
    const std::string parent = "Software\\Installer Platform Test";
    // deleteKey does not remove a key that still has a subkey, so the parent must outlive this
    // call and is deleted only after Level.
    EXPECT_NE(registry.deleteKey(root, parent), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(root, parent));
    EXPECT_EQ(registry.deleteKey(root, path), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(root, path));
    EXPECT_EQ(registry.deleteKey(root, parent), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(root, parent));
    // Deleting a key that is already gone is an error, not a silent success.
    EXPECT_NE(registry.deleteKey(root, parent), ERROR_SUCCESS);
}

TEST_P(Win32RegistryTest, ListsAndDeletesValues) {
    const std::uint32_t root = GetParam();
    const std::string shared = "Software\\Installer Platform Test\\Shared";
    platform::RegistryKey key = 0;
    ASSERT_EQ(registry.createKey(root, shared, key), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "Ours", REG_SZ, bytesOf("a", 2)), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "Theirs", REG_SZ, bytesOf("b", 2)), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "", REG_SZ, bytesOf("c", 2)), ERROR_SUCCESS);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);

    // The vector starts non-empty, so a result of exactly three names shows that valueNames
    // replaces the contents rather than appending.
    std::vector<std::string> names = {"left over"};
    ASSERT_EQ(registry.valueNames(root, shared, names), ERROR_SUCCESS);
    // Enumeration order is not fixed here, so the names are sorted; the default value's empty name
    // sorts first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "Ours", "Theirs"}));
    // Named as the uninstaller names keys, with a trailing backslash.
    EXPECT_EQ(registry.deleteValue(root, shared + "\\", "ours"), ERROR_SUCCESS);
    // The empty name deletes the default value.
    EXPECT_EQ(registry.deleteValue(root, shared, ""), ERROR_SUCCESS);
    // Value names match without regard to case, so "ours" on the line above already removed Ours.
    EXPECT_EQ(registry.deleteValue(root, shared, "Ours"), ERROR_FILE_NOT_FOUND);
    // names is reused without clearing, and the trailing backslash is accepted on the path here
    // too.
    ASSERT_EQ(registry.valueNames(root, shared + "\\", names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"Theirs"}));
    EXPECT_EQ(query(root, shared, "Theirs").data, bytesOf("b", 2));

    EXPECT_EQ(registry.deleteKey(root, shared + "\\"), ERROR_SUCCESS);
    // On a missing key the status is ERROR_FILE_NOT_FOUND and the vector is emptied rather than
    // left with the old names.
    EXPECT_EQ(registry.valueNames(root, shared, names), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(registry.deleteValue(root, shared, "Theirs"), ERROR_FILE_NOT_FOUND);
    // Succeeds only because Shared is gone and the other test already removed Level.
    EXPECT_EQ(registry.deleteKey(root, "Software\\Installer Platform Test"), ERROR_SUCCESS);
}

// Every TEST_P runs once per root: once under the current user, once under the local machine.
INSTANTIATE_TEST_SUITE_P(Roots, Win32RegistryTest, ::testing::Values(kCurrentUser, kLocalMachine));

// What the registry holds, read with the "W" calls from the compiler's own
// wide text: the check does not go through the conversion under test.
ReadValue queryWide(const std::wstring& path, const std::wstring& name) {
    ReadValue value;
    HKEY key;
    value.status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (value.status != ERROR_SUCCESS) return value;
    DWORD size = 0;
    value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        value.data.resize(size);
        value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                        value.data.empty() ? nullptr : value.data.data(), &size);
    }
    RegCloseKey(key);
    return value;
}

// On Windows wchar_t is two bytes, so the result is the UTF-16 code units as stored; six units
// give twelve bytes.
std::vector<std::uint8_t> bytesOfWide(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return {bytes, bytes + text.size() * sizeof(wchar_t)};
}

// Copies every byte of the string, embedded NULs included, which the explicit-length string
// literals below depend on.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Key paths, value names and texts in any script: UTF-8 to the caller,
// UTF-16 in the registry (so every other program reads them); other value
// types are bytes, untouched.
TEST(Win32RegistryTextTest, TextsAreUtf8ToTheCallerAndUtf16InTheRegistry) {
    win32::Win32Registry registry;
    const std::string root = "Software\\Installer Platform Test";
    const std::string path = root + "\\\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5";
    // The same key named in wide text; queryWide opens it by this path, so both spellings must
    // name one key.
    const std::wstring widePath =
        L"Software\\Installer Platform Test\\\u041F\u0440\u0438\u043B\u043E\u0436\u0435\u043D\u0438\u0435";
    // One row per value: data is what the caller passes and gets back, stored is what a W call
    // must read from the registry.
    struct Value {
        const char* what;
        std::string name;
        std::wstring wideName;
        DWORD type;
        std::string data;                     // as the caller gives it (with its NULs)
        std::vector<std::uint8_t> stored;     // as the registry holds it
    };
    // The counts trace: the first text is 3+3+1+4+1 = 12 UTF-8 bytes against 1+1+1+2+1 = 6 UTF-16
    // units (the code point above U+FFFF needs two); the list is 2+1+2+1+1 = 7 bytes against 5
    // units, ending in the double NUL.
    const std::vector<Value> values = {
        {"a text", "\xD0\x98\xD0\xBC\xD1\x8F", L"\u0418\u043C\u044F", REG_SZ,
         std::string("\xE6\x96\x87\xE4\xBB\xB6 \xF0\x9F\x98\x80\0", 12),
         bytesOfWide(std::wstring(L"\u6587\u4EF6 \U0001F600\0", 6))},
        {"an expandable text", "Folder", L"Folder", REG_EXPAND_SZ,
         std::string("%userdir%\\\xCE\xB1\0", 13), bytesOfWide(std::wstring(L"%userdir%\\\u03B1\0", 12))},
        {"a list of texts", "List", L"List", REG_MULTI_SZ, std::string("\xCE\xB1\0\xCE\xB2\0\0", 7),
         bytesOfWide(std::wstring(L"\u03B1\0\u03B2\0\0", 5))},
        {"bytes that are no UTF-8 stay bytes", "Raw", L"Raw", REG_BINARY, std::string("\xFF\xE9\0", 3),
         bytesOf(std::string("\xFF\xE9\0", 3))},
    };
    platform::RegistryKey key = 0;
    ASSERT_EQ(registry.createKey(kCurrentUser, path, key), ERROR_SUCCESS);
    for (const Value& v : values)
        EXPECT_EQ(registry.setValue(key, v.name, v.type, bytesOf(v.data)), ERROR_SUCCESS) << v.what;
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);

    // Each value is checked twice: raw through the W calls, then through queryValue, which must
    // return the caller's original bytes.
    for (const Value& v : values) {
        SCOPED_TRACE(v.what);
        const ReadValue stored = queryWide(widePath, v.wideName);
        ASSERT_EQ(stored.status, ERROR_SUCCESS);
        EXPECT_EQ(stored.type, v.type);
        EXPECT_EQ(stored.data, v.stored);
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        ASSERT_EQ(registry.queryValue(kCurrentUser, path, v.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(data, bytesOf(v.data));
    }
    std::vector<std::string> names;
    ASSERT_EQ(registry.valueNames(kCurrentUser, path, names), ERROR_SUCCESS);
    std::sort(names.begin(), names.end());
    // The non-ASCII name sorts last because its first UTF-8 byte is above every ASCII byte.
    EXPECT_EQ(names, (std::vector<std::string>{"Folder", "List", "Raw", "\xD0\x98\xD0\xBC\xD1\x8F"}));

    // A text another program stored with a surrogate without its pair is
    // refused, not read as another text.
    HKEY wide = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, widePath.c_str(), 0, KEY_SET_VALUE, &wide), ERROR_SUCCESS);
    // 0xDC00 is a low surrogate with no high surrogate before it; sizeof lone is three units, six
    // bytes with the NUL.
    const wchar_t lone[] = {L'x', wchar_t(0xDC00), L'\0'};
    ASSERT_EQ(RegSetValueExW(wide, L"Lone", 0, REG_SZ, reinterpret_cast<const BYTE*>(lone), sizeof lone),
              ERROR_SUCCESS);
    RegCloseKey(wide);
    std::uint32_t type = 0;
    // data starts non-empty, so the check on the next line shows that a refused read clears it.
    std::vector<std::uint8_t> data = {1};
    EXPECT_EQ(registry.queryValue(kCurrentUser, path, "Lone", type, data), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_TRUE(data.empty());

    EXPECT_EQ(registry.deleteValue(kCurrentUser, path, "\xD0\x98\xD0\xBC\xD1\x8F"), ERROR_SUCCESS);
    EXPECT_EQ(queryWide(widePath, L"\u0418\u043C\u044F").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.deleteKey(kCurrentUser, path), ERROR_SUCCESS);
    // Fails at the open, since deleting the key removed its values with it.
    EXPECT_EQ(queryWide(widePath, L"Folder").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.deleteKey(kCurrentUser, root), ERROR_SUCCESS);
}

// A key path, value name or text that is no UTF-8 is refused with the
// system's "no Unicode translation" status; nothing is stored under
// another name.
TEST(Win32RegistryTextTest, WhatIsNoUtf8IsRefusedAndStoresNothing) {
    win32::Win32Registry registry;
    const std::string root = "Software\\Installer Platform Test";
    platform::RegistryKey key = 0;
    // The byte 0xE9 starts a multi-byte UTF-8 sequence but nothing follows it, so the path is
    // refused; key stays 0.
    EXPECT_EQ(registry.createKey(kCurrentUser, root + "\\Caf\xE9", key), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(key, 0u);
    ASSERT_EQ(registry.createKey(kCurrentUser, root, key), ERROR_SUCCESS);
    // Checks the value name and the text separately: either one being invalid refuses the whole
    // write.
    EXPECT_EQ(registry.setValue(key, "Caf\xE9", REG_SZ, bytesOf(std::string("x\0", 2))), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(registry.setValue(key, "Name", REG_SZ, bytesOf(std::string("Caf\xE9\0", 5))),
              ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    EXPECT_EQ(registry.queryValue(kCurrentUser, root, "Caf\xE9", type, data), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(registry.deleteValue(kCurrentUser, root, "Caf\xE9"), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(registry.deleteKey(kCurrentUser, root + "\\Caf\xE9"), ERROR_NO_UNICODE_TRANSLATION);
    // An empty result from a pre-filled vector shows that no refused value was stored under some
    // other name.
    std::vector<std::string> names = {"left over"};
    ASSERT_EQ(registry.valueNames(kCurrentUser, root, names), ERROR_SUCCESS);
    EXPECT_TRUE(names.empty());
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Installer Platform Test", 0, KEY_READ, &opened),
              ERROR_SUCCESS);
    // Set to 1 so that a 0 can only come from the call: no refused key was created under another
    // spelling.
    DWORD subkeys = 1;
    EXPECT_EQ(RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    RegCloseKey(opened);
    EXPECT_EQ(registry.deleteKey(kCurrentUser, root), ERROR_SUCCESS);
}

TEST(Win32RegistryRootTest, OnlyPredefinedRootsAreUsed) {
    win32::Win32Registry registry;
    // Not roots: a small value (which could be any handle of the process),
    // a value past the predefined ones, and nothing.
    for (std::uint32_t root : {0x4u, 0x80000010u, 0x7FFFFFFFu, 0u}) {
        SCOPED_TRACE(root);
        // Starts at 1 so the next check shows that a failed createKey resets the key to 0.
        platform::RegistryKey key = 1;
        EXPECT_NE(registry.createKey(root, "Software\\Installer Bad Root", key), ERROR_SUCCESS);
        EXPECT_EQ(key, 0u);
        EXPECT_NE(registry.openKey(root, "Software", key), ERROR_SUCCESS);
        EXPECT_NE(registry.deleteKey(root, "Software\\Installer Bad Root"), ERROR_SUCCESS);
    }
    // Each predefined root is reachable by its value.
    for (std::uint32_t root : {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u}) {
        SCOPED_TRACE(root);
        platform::RegistryKey key = 0;
        // An empty path opens the root itself; key is closed only if one was returned.
        EXPECT_EQ(registry.openKey(root, "", key), ERROR_SUCCESS);
        if (key) registry.closeKey(key);
    }
}

} // namespace
