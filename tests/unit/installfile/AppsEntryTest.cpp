// Which script records make an Apps & Features entry, and which of its values
// are numbers.
#include "shared/installfile/AppsEntry.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

// Root handles are kept as signed 32-bit values, the form registry records store them in.
constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kHklm = static_cast<std::int32_t>(0x80000002u);
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A key counts as an entry key only when it is exactly one level below kUninstallKey, under kHkcu
// or kHklm. A trailing backslash is allowed and letter case is ignored. Any other root, the
// uninstall key itself, a deeper key, or a near miss such as "Uninstaller" does not count.
TEST(AppsEntry, KeyOfTheScriptIsTheFirstEntryKeyOfTheUserOrTheMachine) {
    struct Case {
        std::int32_t root;
        std::string key;
        bool isEntry;
    };
    for (const auto& c : std::vector<Case>{
             {kHkcu, kUninstallKey + "\\Tulip", true},
             {kHkcu, kUninstallKey + "\\Tulip\\", true},
             {kHkcu, "software\\microsoft\\windows\\currentversion\\uninstall\\Tulip", true},
             {kHklm, kUninstallKey + "\\Tulip", true},  // a setup for all users
             {static_cast<std::int32_t>(0x80000003u), ".DEFAULT\\" + kUninstallKey + "\\Tulip", false},
             {static_cast<std::int32_t>(0x80000003u), kUninstallKey + "\\Tulip", false},
             {kHkcu, kUninstallKey, false},
             {kHkcu, kUninstallKey + "\\", false},
             {kHkcu, kUninstallKey + "\\Tulip\\Sub", false},
             {kHkcu, kUninstallKey + "er\\Tulip", false},
             {kHkcu, "Software\\Tulip", false},
         }) {
        SCOPED_TRACE(c.key);
        // The candidate record sits behind an unrelated one, so KeyOfScript has to look past the
        // first record. When nothing matches, RootOfScript falls back to kHkcu.
        const std::vector<RegistryEntry> entries{{kHkcu, "Software\\Other", "A", "1"}, {c.root, c.key, "X", "1"}};
        EXPECT_EQ(AppsEntry_KeyOfScript(entries), c.isEntry ? std::optional(c.key) : std::nullopt);
        // A number value also needs its record to lie in an entry key, not only to carry a known
        // name.
        EXPECT_EQ(AppsEntry_IsNumberValue({c.root, c.key, "EstimatedSize", "1"}), c.isEntry);
        EXPECT_EQ(AppsEntry_RootOfScript(entries), c.isEntry ? c.root : kHkcu);
    }
    // When two entry keys appear, the one earliest in script order is chosen.
    EXPECT_EQ(AppsEntry_KeyOfScript({{kHkcu, kUninstallKey + "\\A", "", ""}, {kHkcu, kUninstallKey + "\\B", "", ""}}),
              kUninstallKey + "\\A");
}

// Names are matched without regard to case, as "NOMODIFY" shows, but otherwise exactly. A longer
// name such as "EstimatedSizeKB" and an empty name are rejected.
TEST(AppsEntry, NumberValuesByName) {
    const std::string key = AppsEntry_KeyPath("Tulip");
    for (const char* name : {"EstimatedSize", "NoModify", "NoRepair", "NOMODIFY"})
        EXPECT_TRUE(AppsEntry_IsNumberValue({kHkcu, key, name, "1"})) << name;
    for (const char* name : {"DisplayName", "DisplayVersion", "EstimatedSizeKB", ""})
        EXPECT_FALSE(AppsEntry_IsNumberValue({kHkcu, key, name, "1"})) << name;
}

// EstimatedSize is bytes divided by 1024, rounded up: 1 byte gives 1, 2048 gives 2, 0 gives 0, and
// 5 << 30 gives 5242880. An empty version or publisher leaves out DisplayVersion or Publisher. The
// other four values appear in every case.
TEST(AppsEntry, ScriptValuesLeaveOutWhatIsNotGivenAndCountKilobytesUp) {
    struct Case {
        std::string version, publisher;
        std::uint64_t bytes;
        std::vector<std::string> names;
        std::string size;
    };
    for (const auto& c : std::vector<Case>{
             {"1.0", "Maker", 1,
              {"DisplayName", "DisplayVersion", "Publisher", "EstimatedSize", "NoModify", "NoRepair"}, "1"},
             {"", "", 2048, {"DisplayName", "EstimatedSize", "NoModify", "NoRepair"}, "2"},
             {"", "Maker", 0, {"DisplayName", "Publisher", "EstimatedSize", "NoModify", "NoRepair"}, "0"},
             {"2", "", 5ull << 30,
              {"DisplayName", "DisplayVersion", "EstimatedSize", "NoModify", "NoRepair"}, "5242880"},
         }) {
        SCOPED_TRACE(c.bytes);
        const auto entries = AppsEntry_ScriptEntries("Tulip", "Tulip Writer", c.version, c.publisher, c.bytes);
        std::vector<std::string> names;
        for (const auto& e : entries) {
            names.push_back(e.ValueName);
            EXPECT_EQ(e.RootKey, kHkcu);
            EXPECT_EQ(e.KeyPath, kUninstallKey + "\\Tulip");
            // Only EstimatedSize has its data checked here; the loop checks root and key for every
            // value.
            if (e.ValueName == "EstimatedSize") {
                EXPECT_EQ(e.ValueData, c.size);
            }
        }
        // Comparing whole lists of names checks their order as well as which ones are present.
        EXPECT_EQ(names, c.names);
    }
}

// InstallLocation is the target without its trailing backslash, except for a drive root such as
// "D:\\", which keeps it. Uninstall.exe sits in the target folder. DisplayIcon is the program when
// one is given and the uninstaller otherwise.
TEST(AppsEntry, InstallValuesFromTheTargetFolder) {
    struct Case {
        std::string target, program, location, uninstaller, icon;
    };
    for (const auto& c : std::vector<Case>{
             {"C:\\Program Files\\Tulip\\", "", "C:\\Program Files\\Tulip", "C:\\Program Files\\Tulip\\Uninstall.exe",
              "C:\\Program Files\\Tulip\\Uninstall.exe"},
             {"C:\\Apps\\Tulip", "C:\\Apps\\Tulip\\bin\\tulip.exe", "C:\\Apps\\Tulip", "C:\\Apps\\Tulip\\Uninstall.exe",
              "C:\\Apps\\Tulip\\bin\\tulip.exe"},
             {"D:\\", "", "D:\\", "D:\\Uninstall.exe", "D:\\Uninstall.exe"},
             {"\\\\server\\share\\Tulip\\", "", "\\\\server\\share\\Tulip", "\\\\server\\share\\Tulip\\Uninstall.exe",
              "\\\\server\\share\\Tulip\\Uninstall.exe"},
         }) {
        SCOPED_TRACE(c.target);
        // The key is passed through unchanged; here it is just "K".
        const auto entries = AppsEntry_InstallEntries("K", c.target, c.program);
        // UninstallString quotes the uninstaller path, and QuietUninstallString adds " /S" after
        // the closing quote.
        const std::vector<RegistryEntry> expected{
            {kHkcu, "K", "InstallLocation", c.location},
            {kHkcu, "K", "UninstallString", "\"" + c.uninstaller + "\""},
            {kHkcu, "K", "QuietUninstallString", "\"" + c.uninstaller + "\" /S"},
            {kHkcu, "K", "DisplayIcon", c.icon},
        };
        // Comparing whole vectors fixes the four records, their order, and the kHkcu root of each.
        EXPECT_EQ(entries, expected);
    }
}

} // namespace
