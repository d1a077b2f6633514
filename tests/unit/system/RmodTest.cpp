/*
 * Drives the registry helpers against an in-memory machine: Registry_CreateKey, Registry_SetValue
 * and Registry_DeleteKey take a root as a signed 32-bit value and a backslash path, and the fake
 * registry is then read back by the unsigned root. Value data is written per type: 1 as
 * NUL-terminated text, 3 as raw bytes, and 4 as a parsed number in four bytes, low byte first.
 * Type 2 succeeds but writes no value. The fixture's destructor checks that every registry handle
 * opened along the way was closed again.
 */
#include "shared/system/Rmod.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

// The helpers take roots as signed values, so the unsigned constants are cast here; the fake
// registry itself is queried with the unsigned form in the checks below.
constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kHklm = static_cast<std::int32_t>(0x80000002u);

class RmodTest : public ::testing::Test {
protected:
    // This runs after each test body, so a helper that leaks a handle fails the test even when its
    // result was right.
    ~RmodTest() override { EXPECT_EQ(m.registry.openHandles(), 0u); }  // every handle closed

    // Reads a value under the kHkcu root and checks its type. On a missing value it records a
    // failure and returns no bytes, so the caller's comparison fails too instead of dereferencing
    // an empty optional.
    std::vector<std::uint8_t> data(const std::string& key, const std::string& name, std::uint32_t type) {
        auto v = m.registry.value(0x80000001u, key, name);
        EXPECT_TRUE(v);
        if (!v) return {};
        EXPECT_EQ(v->type, type);
        return v->data;
    }

    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
};

TEST_F(RmodTest, CreateKeyCreatesOrOpens) {
    EXPECT_TRUE(Registry_CreateKey(machine, kHklm, "Software\\Demo\\Sub"));
    EXPECT_TRUE(m.registry.keyExists(0x80000002u, "Software\\Demo\\Sub"));
    EXPECT_TRUE(Registry_CreateKey(machine, kHklm, "Software\\Demo\\Sub"));
}

TEST_F(RmodTest, ValuesOfEachType) {
    // The key does not exist yet: it is created first.
    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "Path", "C:\\Demo", 1));
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo", "Path"), "C:\\Demo");
    // Type 1 stores the text with its terminating NUL: "C:\Demo" is 7 characters, so 8 bytes.
    EXPECT_EQ(data("Software\\Demo", "Path", 1), (std::vector<std::uint8_t>{'C', ':', '\\', 'D', 'e', 'm', 'o', 0}));

    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "", "default", 1));
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo", ""), "default");

    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "Bin", "a\xE9", 3));
    EXPECT_EQ(data("Software\\Demo", "Bin", 3), (std::vector<std::uint8_t>{'a', 0xE9}));
    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "Empty", "", 3));
    EXPECT_TRUE(data("Software\\Demo", "Empty", 3).empty());

    // Blanks around the number are accepted: " 258 " becomes 258 = 0x0102, stored low byte first
    // as {2, 1, 0, 0}.
    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "Count", " 258 ", 4));
    EXPECT_EQ(data("Software\\Demo", "Count", 4), (std::vector<std::uint8_t>{2, 1, 0, 0}));
    // A negative number is stored as its 32-bit two's complement, so -1 gives four 0xFF bytes.
    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "Minus", "-1", 4));
    EXPECT_EQ(data("Software\\Demo", "Minus", 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RmodTest, FailuresWriteNothing) {
    // An empty text, trailing letters, 2^32 (one past the 32-bit range) and a fraction are all
    // refused for type 4.
    for (std::string text : {"", "12x", "4294967296", "1.5"}) {
        EXPECT_FALSE(Registry_SetValue(machine, kHkcu, "Software\\Demo", "N", text, 4)) << text;
    }
    // Not even one of the failed calls left a value behind.
    EXPECT_FALSE(m.registry.value(0x80000001u, "Software\\Demo", "N"));

    // Another type writes nothing and still succeeds.
    EXPECT_TRUE(Registry_SetValue(machine, kHkcu, "Software\\Other", "X", "data", 2));
    // The key is made before the type is looked at, so the key exists while the value does not.
    EXPECT_TRUE(m.registry.keyExists(0x80000001u, "Software\\Other"));
    EXPECT_FALSE(m.registry.value(0x80000001u, "Software\\Other", "X"));
}

TEST_F(RmodTest, InvalidRootFailsEverything) {
    // Each of these roots is refused by all three helpers, with no key made and no message shown.
    for (std::int32_t root : {0, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000004u)}) {
        EXPECT_FALSE(Registry_CreateKey(machine, root, "Software\\Demo"));
        EXPECT_FALSE(Registry_SetValue(machine, root, "Software\\Demo", "", "x", 1));
        EXPECT_FALSE(Registry_SetValue(machine, root, "Software\\Demo", "", "x", 2));
        EXPECT_FALSE(Registry_DeleteKey(machine, root, "Software\\Demo"));
    }
    EXPECT_EQ(m.registry.keyCount(), 0u);
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(RmodTest, DeleteKey) {
    m.registry.addKey(0x80000001u, "Software\\Demo\\Sub");
    // The leaf key has to be deleted first.
    EXPECT_FALSE(Registry_DeleteKey(machine, kHkcu, "Software\\Demo"));  // has a subkey
    EXPECT_TRUE(Registry_DeleteKey(machine, kHkcu, "Software\\Demo\\Sub"));
    EXPECT_TRUE(Registry_DeleteKey(machine, kHkcu, "Software\\Demo"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Demo"));
    // Deleting a key that is already gone fails.
    EXPECT_FALSE(Registry_DeleteKey(machine, kHkcu, "Software\\Demo"));
}

} // namespace
