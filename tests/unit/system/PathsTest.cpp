#include "shared/system/DriveType.h"
#include "shared/system/Paths.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

TEST(Paths, RootOfDrivesAndShares) {
    struct Case {
        std::string path, root;
    };
    for (const auto& c : std::vector<Case>{
             {"C:\\Program Files\\Demo\\", "C:\\"},
             {"C:", "C:"},
             {"d:\\x", "d:\\"},
             {"abc\\def", "abc"},  // the first three characters, whatever they are
             {"", ""},
             {"\\\\srv\\share\\dir\\", "\\\\srv\\share\\"},
             {"\\\\srv\\share", "\\\\srv\\share\\"},
             {"\\\\srv\\share\\", "\\\\srv\\share\\"},
             {"\\\\srv\\", "\\\\srv\\\\"},  // an empty share name, as the scan finds it
             {"\\\\srv", ""},
             {"\\\\", ""},
         }) {
        EXPECT_EQ(Path_GetRoot(c.path), c.root) << c.path;
    }
    // Cut to 32767 characters first: a share name that goes past that ends there.
    auto root = Path_GetRoot("\\\\srv\\" + std::string(40000, 'a') + "\\x");
    EXPECT_EQ(root.size(), 32768u);
    EXPECT_EQ(root.back(), '\\');
}

TEST(Paths, ParentAndFileName) {
    struct Case {
        std::string path, parent, name;
    };
    for (const auto& c : std::vector<Case>{{"C:\\a\\b.txt", "C:\\a\\", "b.txt"},
                                           {"C:\\a\\", "C:\\a\\", ""},
                                           {"C:\\", "C:\\", ""},
                                           {"C:", "", ""},
                                           {"name", "", ""},
                                           {"", "", ""}}) {
        EXPECT_EQ(Path_GetParent(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOfPath(c.path), c.name) << c.path;
    }
}

TEST(DriveTypes, Names) {
    const std::vector<std::string> names = {"unknown", "ERROR", "removable", "hd", "network", "cdrom", "ramdisk"};
    for (std::uint32_t t = 0; t < names.size(); ++t) EXPECT_EQ(DriveTypeName(t), names[t]);
    EXPECT_EQ(DriveTypeName(7), "ERROR");
    EXPECT_EQ(DriveTypeName(0xFFFFFFFF), "ERROR");
}

} // namespace
