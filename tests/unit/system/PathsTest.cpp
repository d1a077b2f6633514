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

// A name a caller gives relative to its current folder, made full.
TEST(Paths, FullPathInTheCallersFolder) {
    struct Case {
        std::string path, folder, full;
    };
    for (const auto& c : std::vector<Case>{{"un.log", "C:\\Work", "C:\\Work\\un.log"},
                                           {"un.log", "C:\\Work\\", "C:\\Work\\un.log"},
                                           {"un.log", "C:\\", "C:\\un.log"},
                                           {"logs\\un.log", "C:\\Work", "C:\\Work\\logs\\un.log"},
                                           {"..\\un.log", "C:\\Work", "C:\\Work\\..\\un.log"},
                                           {"\\logs\\un.log", "C:\\Work\\Deep", "C:\\logs\\un.log"},
                                           {"/logs/un.log", "D:\\Work", "D:/logs/un.log"},
                                           {"c:un.log", "C:\\Work", "C:\\Work\\un.log"},
                                           {"D:un.log", "C:\\Work", "D:un.log"},
                                           {"un.log", "\\\\srv\\share\\Work", "\\\\srv\\share\\Work\\un.log"},
                                           {"\\un.log", "\\\\srv\\share\\Work", "\\\\srv\\share\\un.log"},
                                           {"\\un.log", "\\\\srv\\share", "\\\\srv\\share\\un.log"},
                                           {"C:\\logs\\un.log", "D:\\Work", "C:\\logs\\un.log"},
                                           {"C:/logs/un.log", "D:\\Work", "C:/logs/un.log"},
                                           {"\\\\srv\\share\\un.log", "C:\\Work", "\\\\srv\\share\\un.log"},
                                           {"un.log", "", "un.log"},
                                           {"", "C:\\Work", ""}}) {
        EXPECT_EQ(shared::fullPathIn(c.path, c.folder), c.full) << c.path << " in " << c.folder;
    }
}

TEST(DriveTypes, Names) {
    const std::vector<std::string> names = {"unknown", "ERROR", "removable", "hd", "network", "cdrom", "ramdisk"};
    for (std::uint32_t t = 0; t < names.size(); ++t) EXPECT_EQ(DriveTypeName(t), names[t]);
    EXPECT_EQ(DriveTypeName(7), "ERROR");
    EXPECT_EQ(DriveTypeName(0xFFFFFFFF), "ERROR");
}

} // namespace
