// Links in a folder source: a link that stays inside the folder stands for
// what it leads to; one that leads outside is refused with the manifest's
// file and line unless its [[files]] table allows it; one that leads nowhere
// or round in a cycle is an error, never dropped.
#include "client/pack/ConfigRecords.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/manifest/Manifest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

struct FolderLinks : tooltest::ToolFolderFixture {
    FolderLinks() : ToolFolderFixture("folder-links") {}

    void SetUp() override {
        ToolFolderFixture::SetUp();
        write("secret.txt", "the key to everything");
        write("outside/more.txt", "more from outside");
    }

    // A fresh help folder with two plain files, then the case's links.
    void makeHelp(const std::function<void(const fs::path& help)>& links) {
        fs::remove_all(dir / "proj");
        writeIn(dir, "proj/help/index.htm", "<h1>Help</h1>");
        writeIn(dir, "proj/help/docs/a.txt", "page a");
        links(dir / "proj" / "help");
    }

    // The manifest names the help folder on line 4; `extra` follows line 5.
    manifest::LoadResult load(const std::string& extra) {
        writeIn(dir, "proj/app.toml",
                "[application]\nname = \"App\"\n[[files]]\nsource = \"help\"\ntarget = '%userdir%\\help\\'\n" + extra);
        return manifest::Manifest_Load(dir / "proj" / "app.toml");
    }
};

TEST_F(FolderLinks, LinksAreFollowedInsideAndOutsideOnlyWhenAllowedAndBrokenOnesAreErrors) {
    const auto help = [&] { return (dir / "proj" / "help").string(); };
    const auto link = [](const fs::path& from, const fs::path& to) { fs::create_symlink(to, from); };
    const auto dirLink = [](const fs::path& from, const fs::path& to) { fs::create_directory_symlink(to, from); };
    const std::string allow = "allow_outside_links = true\n";
    const std::string plain = "help\\docs\\a.txt=page a|help\\index.htm=<h1>Help</h1>|";
    struct Case {
        std::string what;
        std::function<void(const fs::path& help)> links;
        std::string extra;  // lines of the [[files]] table after its target
        // Either every error, each after "app.toml:", or (when empty) the
        // files chosen: target=content, "|" after each, in order.
        std::vector<std::string> errors;
        std::string files;
    };
    const std::vector<Case> cases = {
        {"no links", [](const fs::path&) {}, "", {}, plain},
        {"a link to a file inside",
         [&](const fs::path& h) { link(h / "docs" / "alias.htm", "../index.htm"); }, "", {},
         "help\\docs\\a.txt=page a|help\\docs\\alias.htm=<h1>Help</h1>|help\\index.htm=<h1>Help</h1>|"},
        {"a link that leaves the folder and comes back",
         [&](const fs::path& h) { link(h / "back.htm", "../help/index.htm"); }, "", {},
         "help\\back.htm=<h1>Help</h1>|" + plain},
        {"a link to a folder inside",
         [&](const fs::path& h) { dirLink(h / "mirror", "docs"); }, "", {},
         "help\\docs\\a.txt=page a|help\\index.htm=<h1>Help</h1>|help\\mirror\\a.txt=page a|"},
        {"a link to a file outside",
         [&](const fs::path& h) { link(h / "docs" / "key.txt", "../../../secret.txt"); }, "",
         {"4: 'help/docs/key.txt' is a link to '" + path("secret.txt") +
          "', outside the folder; allow_outside_links = true in its [[files]] table takes it"},
         ""},
        {"an absolute link to a file outside",
         [&](const fs::path& h) { link(h / "key.txt", dir / "secret.txt"); }, "",
         {"4: 'help/key.txt' is a link to '" + path("secret.txt") + "', outside the folder; "
          "allow_outside_links = true in its [[files]] table takes it"},
         ""},
        {"a link inside that leads on to a link outside",
         [&](const fs::path& h) {
             link(h / "key.txt", dir / "secret.txt");
             link(h / "chain.txt", "key.txt");
         },
         "",
         {"4: 'help/chain.txt' is a link to '" + path("secret.txt") + "', outside the folder; "
          "allow_outside_links = true in its [[files]] table takes it",
          "4: 'help/key.txt' is a link to '" + path("secret.txt") + "', outside the folder; "
          "allow_outside_links = true in its [[files]] table takes it"},
         ""},
        {"a link to a file outside, allowed",
         [&](const fs::path& h) { link(h / "docs" / "key.txt", "../../../secret.txt"); }, allow, {},
         "help\\docs\\a.txt=page a|help\\docs\\key.txt=the key to everything|help\\index.htm=<h1>Help</h1>|"},
        {"a link to a file outside that the patterns do not choose",
         [&](const fs::path& h) { link(h / "docs" / "key.txt", "../../../secret.txt"); },
         "include = [\"**/*.htm\", \"**/a.txt\"]\n", {}, plain},
        {"a link to a folder outside",
         [&](const fs::path& h) { dirLink(h / "ext", dir / "outside"); }, "",
         {"4: 'help/ext' is a link to '" + path("outside") + "', outside the folder; "
          "allow_outside_links = true in its [[files]] table takes it"},
         ""},
        {"a link to a folder outside, allowed",
         [&](const fs::path& h) { dirLink(h / "ext", dir / "outside"); }, allow, {},
         "help\\docs\\a.txt=page a|help\\ext\\more.txt=more from outside|help\\index.htm=<h1>Help</h1>|"},
        {"a link leading nowhere",
         [&](const fs::path& h) { link(h / "docs" / "old.htm", "gone.htm"); }, "",
         {"4: 'help/docs/old.htm' is a link to 'gone.htm', which does not exist"}, ""},
        {"a link leading nowhere, outside links allowed",
         [&](const fs::path& h) { link(h / "old.htm", "../../nothing/gone.htm"); }, allow,
         {"4: 'help/old.htm' is a link to '../../nothing/gone.htm', which does not exist"}, ""},
        {"a link leading nowhere that an exclude pattern names",
         [&](const fs::path& h) { link(h / "docs" / "old.htm", "gone.htm"); }, "exclude = [\"docs/old.htm\"]\n", {},
         plain},
        {"two links leading to each other",
         [&](const fs::path& h) {
             link(h / "ping", "pong");
             link(h / "pong", "ping");
         },
         "",
         {"4: 'help/ping' is a link that never ends in a file or folder (a cycle of links)",
          "4: 'help/pong' is a link that never ends in a file or folder (a cycle of links)"},
         ""},
        {"a link to the folder that holds it",
         [&](const fs::path& h) { dirLink(h / "docs" / "up", ".."); }, "",
         {"4: 'help/docs/up' leads back to '" + help() + "', a folder that holds it (a cycle of links)"}, ""},
        {"a link to its own folder, outside links allowed",
         [&](const fs::path& h) { dirLink(h / "self", "."); }, allow,
         {"4: 'help/self' leads back to '" + help() + "', a folder that holds it (a cycle of links)"}, ""},
        {"a link above the folder, allowed, comes round to the folder again",
         [&](const fs::path& h) { dirLink(h / "top", ".."); }, allow + "include = [\"*.htm\"]\n",
         {"4: 'help/top/help' leads back to '" + help() + "', a folder that holds it (a cycle of links)"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeHelp(c.links);
        const auto loaded = load(c.extra);
        std::vector<std::string> expected;
        for (const auto& e : c.errors) expected.push_back((dir / "proj" / "app.toml").string() + ":" + e);
        EXPECT_EQ(loaded.errors, expected);
        if (!c.errors.empty()) {
            EXPECT_FALSE(loaded.manifest);
            continue;
        }
        ASSERT_TRUE(loaded.manifest);
        std::string files;
        for (const auto& f : loaded.manifest->files)
            files += f.target.substr(std::string("%userdir%\\").size()) + "=" + read(f.source) + "|";
        EXPECT_EQ(files, c.files);
    }
}

TEST_F(FolderLinks, TheBuildRefusesALinkOutsideWithTheManifestsLineAndTakesItWhenAllowed) {
    write("program.exe", tooltest::TestProgram("setup program " + std::string(3000, 'p') + pack::ConfigRecords_Embedded()));
    write("Uninstall.exe", tooltest::TestProgram("uninstaller"));
    makeHelp([](const fs::path& h) { fs::create_symlink("../../../secret.txt", h / "docs" / "key.txt"); });
    const auto build = [&] {
        return run({"build", path("proj/app.toml"), "-o", path("Setup.exe"), "--setup-program", path("program.exe"),
                    "--uninstaller", path("Uninstall.exe"), "-q"});
    };
    load("");
    EXPECT_EQ(build(), tool::kExitFailure);
    EXPECT_EQ(err.str(), path("proj/app.toml") + ":4: 'help/docs/key.txt' is a link to '" + path("secret.txt") +
                             "', outside the folder; allow_outside_links = true in its [[files]] table takes it\n"
                             "setupmaker build: 1 error in the manifest; nothing written\n");
    EXPECT_FALSE(fs::exists(dir / "Setup.exe"));

    load("compression = \"none\"\nallow_outside_links = true\n");
    ASSERT_EQ(build(), tool::kExitOk) << err.str();
    EXPECT_NE(read(dir / "Setup.exe").find("the key to everything"), std::string::npos);

    // On a single file the key has nothing to allow.
    writeIn(dir, "proj/app.toml",
            "[application]\nname = \"App\"\n[[files]]\nsource = \"help/index.htm\"\ntarget = '%userdir%\\'\n"
            "allow_outside_links = true\n");
    EXPECT_EQ(build(), tool::kExitFailure);
    EXPECT_NE(err.str().find(":6: 'allow_outside_links' concerns the links in a folder; 'help/index.htm' is a file"),
              std::string::npos)
        << err.str();
}

} // namespace
