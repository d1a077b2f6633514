// The Win32 registry calls against Wine's registry, read back with the
// query calls.
#include "win32/platform/Win32Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kCurrentUser = 0x80000001;
constexpr std::uint32_t kLocalMachine = 0x80000002;

HKEY rootHandle(std::uint32_t root) { return root == kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

struct ReadValue {
    LONG status = -1;
    DWORD type = 0;
    std::vector<std::uint8_t> data;
};

ReadValue query(std::uint32_t root, const std::string& path, const std::string& name) {
    ReadValue value;
    HKEY key;
    value.status = RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &key);
    if (value.status != ERROR_SUCCESS) return value;
    DWORD size = 0;
    value.status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        value.data.resize(size);
        value.status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                        value.data.empty() ? nullptr : value.data.data(), &size);
    }
    RegCloseKey(key);
    return value;
}

bool keyExists(std::uint32_t root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::uint8_t> bytesOf(const char* text, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(text), reinterpret_cast<const std::uint8_t*>(text) + size};
}

class Win32RegistryTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    win32::Win32Registry registry;
    const std::string path = "Software\\Installer Platform Test\\Level";
};

TEST_P(Win32RegistryTest, CreatesWritesAndDeletesKeysAndValues) {
    const std::uint32_t root = GetParam();
    platform::RegistryKey key = 0;
    ASSERT_EQ(registry.openKey(root, path, key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(registry.createKey(root, path, key), ERROR_SUCCESS);
    ASSERT_NE(key, 0u);

    const auto text = bytesOf("C:\\Program Files\\Demo\\", 23); // with its NUL
    const std::uint8_t number[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(registry.setValue(key, "Path", REG_SZ, text), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "", REG_SZ, bytesOf("default", 8)), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "Empty", REG_BINARY, {}), ERROR_SUCCESS);
    EXPECT_EQ(registry.setValue(key, "Number", REG_DWORD, number), ERROR_SUCCESS);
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
    ASSERT_EQ(registry.createKey(root, path, key), ERROR_SUCCESS);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
    EXPECT_EQ(query(root, path, "Path").data, text);

    // A key with a subkey stays; leaves first.
    const std::string parent = "Software\\Installer Platform Test";
    EXPECT_NE(registry.deleteKey(root, parent), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(root, parent));
    EXPECT_EQ(registry.deleteKey(root, path), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(root, path));
    EXPECT_EQ(registry.deleteKey(root, parent), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(root, parent));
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

    std::vector<std::string> names = {"left over"};
    ASSERT_EQ(registry.valueNames(root, shared, names), ERROR_SUCCESS);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "Ours", "Theirs"}));
    // Named as the uninstaller names keys, with a trailing backslash.
    EXPECT_EQ(registry.deleteValue(root, shared + "\\", "ours"), ERROR_SUCCESS);
    EXPECT_EQ(registry.deleteValue(root, shared, ""), ERROR_SUCCESS);
    EXPECT_EQ(registry.deleteValue(root, shared, "Ours"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(registry.valueNames(root, shared + "\\", names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"Theirs"}));
    EXPECT_EQ(query(root, shared, "Theirs").data, bytesOf("b", 2));

    EXPECT_EQ(registry.deleteKey(root, shared + "\\"), ERROR_SUCCESS);
    EXPECT_EQ(registry.valueNames(root, shared, names), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(registry.deleteValue(root, shared, "Theirs"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.deleteKey(root, "Software\\Installer Platform Test"), ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Roots, Win32RegistryTest, ::testing::Values(kCurrentUser, kLocalMachine));

TEST(Win32RegistryRootTest, OnlyPredefinedRootsAreUsed) {
    win32::Win32Registry registry;
    // Not roots: a small value (which could be any handle of the process),
    // a value past the predefined ones, and nothing.
    for (std::uint32_t root : {0x4u, 0x80000010u, 0x7FFFFFFFu, 0u}) {
        SCOPED_TRACE(root);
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
        EXPECT_EQ(registry.openKey(root, "", key), ERROR_SUCCESS);
        if (key) registry.closeKey(key);
    }
}

} // namespace
