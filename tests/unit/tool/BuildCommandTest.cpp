// setupmaker build: manifests refused with their line, the setup program it
// writes taken apart again (by the tool and by the programs' own extractor
// and decoder), and the same bytes from the same inputs.
#include "client/compression/Compression.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/TextEncoding.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/Command.h"
#include "tool/ToolMachine.h"
#include "tool/resources/DefaultSetupIcon.h"
#include "tool/resources/PeResources.h"
#include "tool/resources/ProgramFace.h"
#include "tool/encode/Encoders.h"
#include "tool/manifest/Manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace shared;

namespace {

namespace fs = std::filesystem;

// Stand-ins for the setup program, with the two configuration records as
// compiled in, and for the uninstaller.
const std::string kProgramCode = "setup program " + std::string(3000, 'p') + pack::ConfigRecords_Embedded() +
                                 std::string(2000, 'q');
const std::string kProgram = tooltest::TestProgram(kProgramCode);
const std::string kUninstaller = tooltest::TestProgram("uninstaller " + std::string(5000, 'u'));

// A manifest with every kind of entry: a folder tree with patterns, several
// methods, a kept file, a licence, shortcuts and registry values.
const std::string kManifest = R"(
[application]
name = "Caf\u00e9 Writer"
version = "2.1"
publisher = "Example Ltd"
program = '%userdir%\bin\cafe.exe'
start_menu_folder = "Caf\u00e9 Writer"
licence = "licence.txt"

[setup]
compression = "lz77 rle huffman"

[[files]]
source = "app/cafe.exe"
target = '%userdir%\bin\cafe.exe'
compression = "zlib"

[[files]]
source = "app/help"
target = '%userdir%\help\'
include = ["**/*.txt", "index.htm"]
exclude = ["**/draft*"]
compression = "huffman"

[[files]]
source = "app/user.ini"
target = '%userdir%\data\'
compression = "none"
keep = true

[[files]]
source = "app/empty.dat"
target = '%windir%\cafe\empty.dat'
compression = "rle"

[[shortcuts]]
name = "Caf\u00e9 Writer"
target = '%userdir%\bin\cafe.exe'

[[shortcuts]]
folder = 'Tools\Example'
name = "Help"
target = '%userdir%\help\index.htm'

[[registry]]
root = "HKEY_CURRENT_USER"
key = 'Software\Example\Cafe'
name = "Version"
value = "2.1"

[[registry]]
root = "HKEY_LOCAL_MACHINE"
key = 'Software\Example\Cafe'
value = "default \u20ac"
)";

// A program as the build leaves it for kManifest: its resources with the
// application's version information, and for the setup the project's icon.
std::string withVersion(const std::string& program, const std::string& role) {
    // The program's bytes are copied once. Both the resource read and PeResources_Replace work on
    // this copy, so the result keeps the original code and differs only in its resources.
    const resources::Bytes bytes(program.begin(), program.end());
    // list holds a value or an error text. A failed read is recorded as a test failure and the
    // function returns an empty string, so the caller's comparison fails as well.
    auto list = resources::PeResources_Read(bytes);
    EXPECT_TRUE(list.value) << list.error;
    if (!list.value) return {};
    // Only the "Setup" role gets the default icon. The uninstaller keeps the icon it had, and
    // apart from this its expected resources differ only in FileDescription.
    if (role == "Setup") {
        const auto icon = resources::DefaultSetupIcon();
        resources::ProgramFace_SetIcon(*list.value,
                                       *resources::IconFile_Parse(resources::Bytes(icon.begin(), icon.end())).value);
    }
    // The manifest's version "2.1" becomes the four numbers 2, 1, 0, 0. FileDescription is the
    // application's name plus the role, for example "Café Writer Setup" or "Café Writer
    // Uninstall".
    resources::ProgramFace_SetVersion(*list.value, resources::VersionInfo_Build({{2, 1, 0, 0},
                                                                                 {{"CompanyName", "Example Ltd"},
                                                                                  {"FileDescription", "Caf\u00e9 Writer " + role},
                                                                                  {"FileVersion", "2.1"},
                                                                                  {"ProductName", "Caf\u00e9 Writer"},
                                                                                  {"ProductVersion", "2.1"}}}));
    // The edited list is written back into the original bytes. This gives the exact program the
    // build is expected to produce for the role.
    const auto out = resources::PeResources_Replace(bytes, *list.value);
    EXPECT_TRUE(out.value) << out.error;
    return out.value ? std::string(out.value->begin(), out.value->end()) : std::string();
}

// Each test runs in its own folder derived from "build-tool". dir, path(), write(), writeIn(),
// read(), run(), out and err all come from ToolFolderFixture.
struct BuildFixture : tooltest::ToolFolderFixture {
    BuildFixture() : ToolFolderFixture("build-tool") {}

    // The base SetUp runs first so the test folder exists before the two programs are written into
    // it.
    void SetUp() override {
        ToolFolderFixture::SetUp();
        // build() always names program.exe and Uninstall.exe, so every test starts with a setup
        // program that holds the records and an uninstaller. Tests that need other programs
        // overwrite these files.
        write("program.exe", kProgram);
        write("Uninstall.exe", kUninstaller);
    }

    // The application's files below `base`.
    static void writeApplication(const fs::path& base) {
        // The 7 bytes of "MZ cafe" plus the 20,000 generated bytes give the 20,007-byte cafe.exe
        // counted in the summary. (i * 7919) % 251 always lies in 0..250, so every generated byte
        // fits in a char.
        std::string exe = "MZ cafe";
        for (int i = 0; i < 20000; ++i) exe += static_cast<char>((i * 7919) % 251);
        writeIn(base, "app/cafe.exe", exe);
        writeIn(base, "app/help/index.htm", "<h1>Help</h1>");
        writeIn(base, "app/help/a.txt", "first page");
        writeIn(base, "app/help/deep/er/b.txt", std::string(5000, 'b'));
        writeIn(base, "app/help/deep/draft-c.txt", "not yet");
        writeIn(base, "app/help/notes.md", "not installed");
        writeIn(base, "app/user.ini", "[user]\nname=\n");
        // An empty source file checks that a zero-length file stored with rle survives packing,
        // extraction and decoding.
        writeIn(base, "app/empty.dat", "");
        writeIn(base, "licence.txt", "You may use it.");
        // The manifest lies beside app/ and licence.txt, so its relative sources resolve against
        // its own folder. The determinism test relies on this when it copies the whole tree
        // elsewhere.
        writeIn(base, "setup.toml", kManifest);
    }

    // The output is placed in the fixture folder through path(output). The manifest path is passed
    // as given, so a test can build a manifest that lies in another folder.
    int build(const fs::path& manifest, const std::string& output) {
        return run({"build", manifest.string(), "-o", path(output), "--setup-program", path("program.exe"),
                    "--uninstaller", path("Uninstall.exe")});
    }
};

// Each case pairs a manifest with the text expected on stderr after the manifest's path, so the
// ":N:" prefix pins the line an error is reported on.
TEST_F(BuildFixture, BadManifestsAreRefusedWithLineAndReasonBeforeAnythingIsWritten) {
    const std::string head = "[application]\nname = \"App\"\n";  // lines 1-2
    write("app.exe", "MZ app");
    write("tree/a.txt", "a");
    write("zlib.txt", "zlib");  // the beginning of a method's name field
    struct Case {
        std::string manifest;
        std::string error;  // expected on stderr, after the manifest's path
    };
    const Case cases[] = {
        {"[application\nname = 1\n", ":1: "},
        {"[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\app.exe'\n",
         ":1: the manifest needs an [application] table"},
        {"[application]\nversion = \"1\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\a.exe'\n",
         ":1: [application] needs the key 'name'"},
        {head, ":1: the manifest lists no files"},
        {head + "[[files]]\nsource = \"missing.exe\"\ntarget = '%userdir%\\m.exe'\n",
         ":4: source 'missing.exe' not found (looked for "},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\..\\evil.exe'\n",
         ":5: target '%userdir%\\..\\evil.exe' leads out of %userdir%\\ with '..'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\sub\\..\\..\\evil.exe'\n",
         ":5: target '%userdir%\\sub\\..\\..\\evil.exe' leads out of"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\app.exe'\ncompression = \"bzip2\"\n",
         ":6: unknown compression method 'bzip2' (methods: huffman, rle"},
        {head + "[setup]\ncompression = \"LZ77\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\a.exe'\n",
         ":4: unknown compression method 'LZ77'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\App.exe'\n"
                "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\app.EXE'\n",
         ":8: target '%userdir%\\app.EXE' is also the target of a file named on line 5"},
        {head + "[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n"
                "[[files]]\nsource = \"tree/a.txt\"\ntarget = '%userdir%\\'\n",
         ":8: target '%userdir%\\a.txt' is also the target of a file named on line 4"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = 'C:\\app.exe'\n",
         ":5: target 'C:\\app.exe' must start with %userdir%\\ (the installation folder) or %windir%\\"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%currentdir%\\app.exe'\n", ":5: target '%currentdir%"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%USERDIR%\\app.exe'\n", ":5: target '%USERDIR%"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\a|b.exe'\n",
         ":5: target '%userdir%\\a|b.exe' holds '|'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\uninstall.exe'\n",
         ":5: target '%userdir%\\uninstall.exe' is the uninstaller's own file"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\Uninstall.LNG'\n",
         ":5: target '%userdir%\\Uninstall.LNG' is the uninstaller's own file"},
        {head + "[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\docs'\n",
         ":5: the target of folder 'tree' must end with \\"},
        {head + "[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\ninclude = [\"*.txt\", \"*.htm\"]\n",
         ":6: include pattern '*.htm' matches no file in 'tree'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\ninclude = [\"*\"]\n",
         ":6: 'include' and 'exclude' choose files of a folder; 'app.exe' is a file"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\nkeep = \"yes\"\n",
         ":6: 'keep' must be true or false"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\ncompresion = \"zlib\"\n",
         ":6: unknown key 'compresion' in [[files]] (its keys: source, target, compression, keep, include, "
         "exclude, allow_outside_links)"},
        {head + "[files]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'files' must be written as [[files]] tables"},
        {"[application]\nname = \"An application with a longer name 36\"\n[[files]]\nsource = \"app.exe\"\n"
         "target = '%userdir%\\'\n",
         ":2: 'name' 'An application with a longer name 36' is longer than 35 bytes in UTF-8"},
        {"[application]\nname = \"A/B\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":2: 'name' 'A/B' holds '/'"},
        // 18 Cyrillic letters: 36 bytes.
        {"[application]\nname = \"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u0414\u043e\u043a\u0443\u043c"
         "\u0435\u043d\u0442\u0414\u043e\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         "' is longer than 35 bytes in UTF-8"},
        {"[application]\nname = \"App\"\nprogram = '%userdir%\\app2.exe'\n[[files]]\nsource = \"app.exe\"\n"
         "target = '%userdir%\\'\n",
         ":3: 'program' '%userdir%\\app2.exe' is not the target of any file"},
        {"[application]\nname = \"App\"\nlicence = \"LICENCE\"\n[[files]]\nsource = \"app.exe\"\n"
         "target = '%userdir%\\'\n",
         ":3: licence file 'LICENCE' not found"},
        {"[application]\nname = \"App\"\nversion = \"1.0 beta\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'version' '1.0 beta' must be up to four numbers from 0 to 65535 with dots between them"},
        {"[application]\nname = \"App\"\nversion = \"1.2.3.4.5\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'version' '1.2.3.4.5' must be up to four numbers"},
        {"[application]\nname = \"App\"\nscope = \"everyone\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'scope' must be \"user\" or \"machine\", not 'everyone'"},
        {"[application]\nname = \"App\"\nicon = \"app.ico\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: icon file 'app.ico' not found (looked for "},
        {head + "[setup]\nrequired_size = -1\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":4: 'required_size' must lie between 0 and 2147483647 bytes"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[shortcuts]]\nname = \"App\"\ntarget = '%userdir%\\app.exe'\n",
         ":6: a shortcut in %USERFOLDER% (the application's Start-menu folder, the default) needs "
         "'start_menu_folder'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[shortcuts]]\nfolder = '..\\..\\Startup'\nname = \"App\"\ntarget = '%userdir%\\app.exe'\n",
         ":7: 'folder' '..\\..\\Startup' must lie inside the Start menu's programs folder"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[registry]]\nroot = \"HKCU\"\nkey = 'Software\\App'\nvalue = \"1\"\n",
         ":7: unknown root 'HKCU'"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[registry]]\nroot = \"HKEY_CURRENT_USER\"\nkey = 'Software\\App'\nvalue = 1\n",
         ":9: 'value' must be a text in quotes"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[registry]]\nroot = \"HKEY_CURRENT_USER\"\nkey = \"\"\nvalue = \"1\"\n",
         ":8: 'key' must name a key below the root"},
        {"[application]\nname = \"App\"\nid = 'Maker\\App'\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'id' 'Maker\\App' holds '\\', which a registry key's name cannot hold"},
        {"[application]\nname = \"App\"\nid = \"\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'id' is empty"},
        {"[application]\nname = \"App\"\nid = \"" + std::string(256, 'i') +
             "\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'id' is longer than 255 characters"},
        {head + "scope = \"everyone\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":3: 'scope' must be \"user\" or \"machine\", not 'everyone'"},
        {head + "desktop_shortcut = \"no\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n", ":3: "},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[shortcuts]]\nfolder = \"Tools\"\nname = \"App\"\ntarget = '%userdir%\\app.exe'\nicon = \",1\"\n",
         ":10: 'icon' ',1' names no file"},
        {head + "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                "[[shortcuts]]\nfolder = \"Tools\"\nname = \"App\"\ntarget = '%userdir%\\app.exe'\narguments = \"a\\u0003\"\n",
         ":10: 'arguments' holds a control character"},
        // Stored as it is, the setup program would take it for a compressed file.
        {head + "[[files]]\nsource = \"zlib.txt\"\ntarget = '%userdir%\\'\ncompression = \"none\"\n",
         "'" + path("zlib.txt") + "' starts like a compressed file"},
    };
    // Each case gets a fresh bad.toml and a known Setup.exe, so the checks below can tell whether
    // the refused build touched the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        write("bad.toml", c.manifest);
        // Writing an older output before each case lets the equality check prove that a refusal
        // leaves an existing file unchanged, not merely that no new file appears.
        write("Setup.exe", "the previous build");
        EXPECT_EQ(build(dir / "bad.toml", "Setup.exe"), tool::kExitFailure);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        // Every refusal must also say "nothing written". The check on Setup.exe.partial requires
        // that no half-written file is left beside the output.
        EXPECT_NE(err.str().find("nothing written"), std::string::npos) << err.str();
        EXPECT_TRUE(read(dir / "Setup.exe") == "the previous build");
        EXPECT_FALSE(fs::exists(dir / "Setup.exe.partial"));
        // A refused build prints nothing on stdout; the summary line only appears after a
        // successful build.
        EXPECT_EQ(out.str(), "");
    }
}

// The build keeps checking after the first error. All three faults in this manifest are reported
// in line order, followed by one line that counts them.
TEST_F(BuildFixture, EveryErrorOfAManifestIsListedInLineOrder) {
    write("bad.toml", "[application]\n"
                      "name = \"App\"\n"
                      "program = '%userdir%\\..\\app.exe'\n"
                      "[[files]]\n"
                      "source = \"gone.exe\"\n"
                      "target = '%userdir%\\app.exe'\n"
                      "compression = \"fast\"\n");
    // No Setup.exe existed before this build, so after the failure the file must still not exist.
    EXPECT_EQ(build(dir / "bad.toml", "Setup.exe"), tool::kExitFailure);
    const std::string m = (dir / "bad.toml").string();
    EXPECT_EQ(err.str(), m + ":3: 'program': target '%userdir%\\..\\app.exe' leads out of %userdir%\\ with '..'\n" +
                             m + ":5: source 'gone.exe' not found (looked for " + (dir / "gone.exe").string() + ")\n" +
                             m + ":7: unknown compression method 'fast' (methods: huffman, rle, rle huffman, "
                                 "huffman rle, lz77, lz77 rle huffman, zlib, lzma or none)\n"
                                 "setupmaker build: 3 errors in the manifest; nothing written\n");
    EXPECT_FALSE(fs::exists(dir / "Setup.exe"));
}

// Problems with the programs given on the command line fail with kExitFailure, while wrong
// arguments give kExitUsage.
TEST_F(BuildFixture, MissingProgramsAndWrongUsageAreReported) {
    writeApplication(dir);
    // none.exe is never written, so the setup program cannot be read.
    EXPECT_EQ(run({"build", path("setup.toml"), "-o", path("Setup.exe"), "--setup-program", path("none.exe"),
                   "--uninstaller", path("Uninstall.exe")}),
              tool::kExitFailure);
    EXPECT_NE(err.str().find("cannot read the setup program '" + path("none.exe") + "'"), std::string::npos);
    // "MZ no records" lacks the embedded configuration records, which the build must find in the
    // setup program it is given.
    write("plain.exe", "MZ no records");
    EXPECT_EQ(run({"build", path("setup.toml"), "-o", path("Setup.exe"), "--setup-program", path("plain.exe"),
                   "--uninstaller", path("Uninstall.exe")}),
              tool::kExitFailure);
    EXPECT_NE(err.str().find("holds no configuration records"), std::string::npos);
    // This first successful build produces a Setup.exe that already holds a pack, which the next
    // run tries to use as its setup program.
    ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
    // A built setup program cannot carry a second pack.
    EXPECT_EQ(run({"build", path("setup.toml"), "-o", path("Again.exe"), "--setup-program", path("Setup.exe"),
                   "--uninstaller", path("Uninstall.exe")}),
              tool::kExitFailure);
    // The refused second pack must not leave Again.exe behind.
    EXPECT_NE(err.str().find("already carries a pack"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Again.exe"));

    // Here -o, --setup-program and --uninstaller are missing. The result must be the usage exit
    // code and the usage line, not a build failure.
    EXPECT_EQ(run({"build", path("setup.toml")}), tool::kExitUsage);
    EXPECT_NE(err.str().find("usage: setupmaker build MANIFEST -o OUT"), std::string::npos) << err.str();
    // Here the manifest argument is missing; this is a usage error too.
    EXPECT_EQ(run({"build", "-o", path("x.exe")}), tool::kExitUsage);
}

// What the programs do with the setup program: the extractor unpacks it into
// the installation folder, the install run decompresses Install.dat and
// every file it lists. Everything must come back byte for byte.
TEST_F(BuildFixture, BuildThenExtractAndDecodeGivesEveryFileBackExactly) {
    writeApplication(dir);
    // 20,007 + 10 + 5,000 + 13 + 13 + 0 + 15 = 25,058 bytes of application files; with the
    // 7,680-byte uninstaller this gives 32,738.
    ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
    // 20,007 + 10 + 5,000 + 13 + 13 + 0 + 15 bytes of the application, 7,680
    // of the uninstaller with its version information.
    EXPECT_EQ(out.str().rfind(path("Setup.exe") + ": Caf\u00e9 Writer 2.1 (Example Ltd), 8 files (32,738 bytes, stored in ",
                              0),
              0u)
        << out.str();
    // rfind(prefix, 0) == 0 above checks that the summary starts with the output path. This find
    // checks its middle: two registry values and two shortcuts from the manifest, the Apps &
    // Features id, and a required size equal to the file total, because [setup] gives no
    // required_size.
    EXPECT_NE(out.str().find("), 2 registry values, 2 shortcuts, Apps & Features entry CafWriter; required size "
                             "32,738 bytes; "),
              std::string::npos)
        << out.str();
    // setup holds the whole built file: the program, then the pack.
    const std::string setup = read(dir / "Setup.exe");
    // The program's code as it was, in its place; its resources with the
    // version information; a checksum over the whole file, pack and all.
    ASSERT_EQ(setup.substr(0x400, 3000), kProgram.substr(0x400, 3000));
    // The same bytes feed the resource comparison and the checksum check below.
    const resources::Bytes setupBytes(setup.begin(), setup.end());
    // The expected resources are kProgram's after withVersion. So the setup program must carry the
    // default icon and the manifest's version information, and nothing else in its resources may
    // change.
    const std::string expectedProgram = withVersion(kProgram, "Setup");
    // Whole resource lists are compared, so an extra, missing or altered entry fails the test.
    EXPECT_EQ(resources::PeResources_Read(setupBytes).value,
              resources::PeResources_Read(resources::Bytes(expectedProgram.begin(), expectedProgram.end())).value);
    // The PE optional header keeps its CheckSum at offset 64. It must equal a checksum computed
    // over the finished file, so it has to be computed after the pack was added.
    EXPECT_EQ(shared::loadLe32(&setupBytes[tooltest::TestProgramLayout::kOptional + 64]),
              resources::PeChecksum_Compute(setupBytes));

    // The configuration records as the wizard reads them.
    fakes::MemoryMachine m;
    // The fake file system holds Setup.exe in C:\SETUP. The extractor leaves Install.dat beside it
    // there and puts the application's files under C:\App.
    m.files.addFile("C:\\SETUP\\Setup.exe", setup);
    // C:\App is created before extraction as the installation folder.
    m.files.addDirectory("C:\\App");
    // The records are read as the wizard reads them, with the key from Setup_InitRecordKey, not
    // through the tool's own reader.
    const auto values = pack::Setup_ReadConfigRecords(m.files, "C:\\SETUP\\Setup.exe", pack::Setup_InitRecordKey());
    EXPECT_EQ(values.AppName, "Caf\u00e9 Writer");

    // machine wraps the fake m, and form is a fake wizard form. Form_Load is called before
    // ExtractPack, and the results are checked through m.files rather than a return value.
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, nullptr, "", "");

    compression::RandomGenerator random;
    // The decoder works in place: after each call the named file holds the restored bytes, which
    // is what fileText and InstallFile_Read then read.
    compression::Decompressor decoder(machine, random, nullptr);
    std::string temporary;
    // Install.dat is stored compressed, so it is decoded before InstallFile_Read parses it.
    ASSERT_TRUE(decoder.GFCompression_DecompressFile("C:\\SETUP\\Install.dat", false, temporary));
    InstallScript script;
    ASSERT_EQ(InstallFile_Read(machine, "C:\\SETUP\\Install.dat", script), InstallFileStatus::Ok);

    InstallScript expected;
    expected.Application = {"", "Caf\u00e9 Writer", "%userdir%\\bin\\cafe.exe", "Caf\u00e9 Writer"};
    // The files keep the manifest's order. The help folder's files come in name order (a.txt,
    // deep\er\b.txt, index.htm), and the build adds the licence and the uninstaller last. The flag
    // is true for user.ini (keep = true) and for Uninstall.exe.
    expected.Files = {{"", "%userdir%\\bin\\cafe.exe", false},          {"", "%userdir%\\help\\a.txt", false},
                      {"", "%userdir%\\help\\deep\\er\\b.txt", false}, {"", "%userdir%\\help\\index.htm", false},
                      {"", "%userdir%\\data\\user.ini", true},         {"", "%windir%\\cafe\\empty.dat", false},
                      {"", "%userdir%\\licence.txt", false},           {"", "%userdir%\\Uninstall.exe", true}};
    // The Apps & Features entry's values follow the manifest's, all as
    // text; its id comes from the name's ASCII letters. 32,738 bytes are 32
    // KB rounded up.
    const std::int32_t hkcu = static_cast<std::int32_t>(0x80000001u);
    // The id keeps only the ASCII letters of "Café Writer": C, a, f, W, r, i, t, e, r give
    // "CafWriter", and the é and the blank are dropped.
    const std::string apps = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CafWriter";
    // The manifest's own values come first, in manifest order; the second uses 0x80000002, the
    // HKEY_LOCAL_MACHINE value. EstimatedSize is 32,738 / 1,024 = 31.97, rounded up to 32.
    expected.RegistryEntries = {{hkcu, "Software\\Example\\Cafe", "Version", "2.1"},
                                {static_cast<std::int32_t>(0x80000002u), "Software\\Example\\Cafe", "", "default \u20ac"},
                                {hkcu, apps, "DisplayName", "Caf\u00e9 Writer"},
                                {hkcu, apps, "DisplayVersion", "2.1"},
                                {hkcu, apps, "Publisher", "Example Ltd"},
                                {hkcu, apps, "EstimatedSize", "32"},
                                {hkcu, apps, "NoModify", "1"},
                                {hkcu, apps, "NoRepair", "1"}};
    // The first shortcut names no folder and so gets %USERFOLDER%, which is why kManifest must
    // give start_menu_folder.
    expected.Shortcuts = {{"%USERFOLDER%", "Caf\u00e9 Writer", "%userdir%\\bin\\cafe.exe"},
                          {"Tools\\Example", "Help", "%userdir%\\help\\index.htm"}};
    EXPECT_EQ(script, expected);

    // Each installed path is paired with the source whose bytes it must hold. In the fake machine,
    // %userdir% maps to C:\App and %windir% to C:\WINDOWS.
    const std::pair<std::string, std::string> installed[] = {
        {"C:\\App\\bin\\cafe.exe", "app/cafe.exe"},      {"C:\\App\\help\\a.txt", "app/help/a.txt"},
        {"C:\\App\\help\\deep\\er\\b.txt", "app/help/deep/er/b.txt"}, {"C:\\App\\help\\index.htm", "app/help/index.htm"},
        {"C:\\App\\data\\user.ini", "app/user.ini"},     {"C:\\WINDOWS\\cafe\\empty.dat", "app/empty.dat"},
        {"C:\\App\\licence.txt", "licence.txt"},         {"C:\\App\\Uninstall.exe", "Uninstall.exe"},
    };
    // total adds up the expected sizes, counting the uninstaller with its version information
    // (7,680 bytes). This sum is compared with RequiredSize below.
    std::size_t total = 0;
    // The uninstaller is installed with the application's version information.
    const auto content = [&](const std::string& source) {
        // The uninstaller's expected bytes are rebuilt by withVersion whenever they are needed.
        // Every other file is read straight from the source tree.
        return source == "Uninstall.exe" ? withVersion(kUninstaller, "Uninstall") : read(dir / source);
    };
    for (const auto& [target, source] : installed) {
        SCOPED_TRACE(target);
        // Each file is decoded with the method its stored form names, so zlib, huffman, none and
        // rle from the manifest, and the uninstaller's own method, are all exercised here.
        ASSERT_TRUE(decoder.GFCompression_DecompressFile(target, false, temporary));
        EXPECT_EQ(m.files.fileText(target), content(source));
        total += content(source).size();
    }
    // RequiredSize must equal the 32,738 bytes of installed content.
    EXPECT_EQ(static_cast<std::size_t>(values.RequiredSize), total);
    // notes.md and draft-c.txt lie in the source tree but were filtered out by include and
    // exclude, so extraction must not create them.
    EXPECT_FALSE(m.files.isFile("C:\\App\\help\\notes.md"));
    EXPECT_FALSE(m.files.isFile("C:\\App\\help\\deep\\draft-c.txt"));

    // The tool's own view: inspect lists the records, extract writes the
    // stored bytes, decompress restores them.
    ASSERT_EQ(run({"inspect", path("Setup.exe")}), tool::kExitOk) << err.str();
    // inspect prints RequiredSize as a plain number, 32738, without the separators of the build
    // summary.
    EXPECT_NE(out.str().find("configuration: AppName \"Caf\u00e9 Writer\", RequiredSize 32738"), std::string::npos);
    // Nine is one more than the eight installed files, which matches the Install.dat the extractor
    // writes beside Setup.exe.
    EXPECT_NE(out.str().find("9 records, 9 files"), std::string::npos) << out.str();
    ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str();
    for (const auto& [target, source] : installed) {
        if (target.find("C:\\App\\") != 0) continue;
        // substr(7) drops the 7 characters of "C:\App\". For example, C:\App\help\a.txt becomes
        // out/userdir/help\a.txt, and the replace below turns its backslashes into slashes.
        std::string unix = path("out/userdir/" + target.substr(7));
        std::replace(unix.begin(), unix.end(), '\\', '/');
        // decompress rewrites the extracted file in place, so the read that follows gets the
        // restored bytes.
        ASSERT_EQ(run({"decompress", unix}), tool::kExitOk) << err.str();
        EXPECT_EQ(read(unix), content(source)) << target;
    }
}

// Where the application goes and how its links look reach the setup's
// script: a setup for all users registers under HKEY_LOCAL_MACHINE.
TEST_F(BuildFixture, ScopeDesktopShortcutAndLinkDetailsReachTheScript) {
    write("app.exe", "MZ app");
    // A setup for all users asks for elevation in the programs' manifests.
    const std::string asInvoker = R"(<requestedExecutionLevel level="asInvoker"/>)";
    // TestProgramResources gives the test program's usual resources. A type 24 entry (RT_MANIFEST)
    // with id 1 and language 0x409 is added, so both programs carry an application manifest that a
    // machine-wide setup can raise.
    auto list = tooltest::TestProgramResources();
    resources::ResourceList_Put(list, {resources::ResourceKey::number(24), resources::ResourceKey::number(1),
                                       resources::ResourceKey::number(0x409), 0,
                                       resources::Bytes(asInvoker.begin(), asInvoker.end())});
    // Both programs get the same resource list; only their code differs.
    write("program.exe", tooltest::TestProgram(kProgramCode, list));
    write("Uninstall.exe", tooltest::TestProgram("uninstaller", list));
    // The first shortcut sets every optional key: arguments with quotes and %1, an icon with an
    // index after the comma, and a description. The second sets none of them.
    write("setup.toml", "[application]\nname = \"App\"\nprogram = '%userdir%\\app.exe'\nscope = \"machine\"\n"
                        "desktop_shortcut = false\n"
                        "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                        "[[shortcuts]]\nfolder = \"Tools\"\nname = \"App\"\ntarget = '%userdir%\\app.exe'\n"
                        "arguments = '/open \"%1\"'\nicon = '%userdir%\\app.exe,1'\ndescription = \"Opens App\"\n"
                        "[[shortcuts]]\nfolder = \"Tools\"\nname = \"Plain\"\ntarget = '%userdir%\\app.exe'\n");
    // The build must accept this manifest; the script read below shows what it recorded.
    ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
    fakes::MemoryMachine m;
    m.files.addFile("C:\\SETUP\\Setup.exe", read(dir / "Setup.exe"));
    m.files.addDirectory("C:\\App");
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, nullptr, "", "");
    compression::RandomGenerator random;
    compression::Decompressor decoder(machine, random, nullptr);
    std::string temporary;
    ASSERT_TRUE(decoder.GFCompression_DecompressFile("C:\\SETUP\\Install.dat", false, temporary));
    InstallScript script;
    ASSERT_EQ(InstallFile_Read(machine, "C:\\SETUP\\Install.dat", script), InstallFileStatus::Ok);
    // scope = "machine" sets MachineScope, and desktop_shortcut = false reaches the script as
    // false.
    EXPECT_TRUE(script.MachineScope);
    EXPECT_FALSE(script.DesktopShortcut);
    ASSERT_EQ(script.Shortcuts.size(), 2u);
    // The comparison covers folder, name and target, the arguments exactly as written including
    // the quotes, the icon with its index, and the description.
    EXPECT_EQ(script.Shortcuts[0], (ShortcutEntry{"Tools", "App", "%userdir%\\app.exe", "/open \"%1\"",
                                                  "%userdir%\\app.exe,1", "Opens App"}));
    // The second shortcut omits the optional keys, so it must equal a ShortcutEntry built from
    // only its first three fields.
    EXPECT_EQ(script.Shortcuts[1], (ShortcutEntry{"Tools", "Plain", "%userdir%\\app.exe"}));
    // The script must hold an Apps & Features key. The loop below then shows that every entry,
    // including those values, lies under 0x80000002, the HKEY_LOCAL_MACHINE value.
    ASSERT_TRUE(AppsEntry_KeyOfScript(script.RegistryEntries));
    for (const RegistryEntry& entry : script.RegistryEntries)
        EXPECT_EQ(entry.RootKey, static_cast<std::int32_t>(0x80000002u)) << entry.ValueName;
}

// Whatever the manifest's own method, the uninstaller (with the
// application's face written into it) is stored in the fewest bytes any
// method gives it, and comes back exactly.
TEST_F(BuildFixture, TheUninstallerIsStoredWithTheMethodThatMakesItSmallest) {
    writeApplication(dir);
    // The first round stores the decoded uninstaller here, and every later round must decode to
    // the same bytes.
    std::optional<std::string> packed;  // the uninstaller as the first build packed it
    // Between rounds only the [setup] method changes. The uninstaller's stored form must not
    // depend on it.
    for (const std::string method : {"none", "huffman", "rle", "zlib", "lz77 rle huffman"}) {
        SCOPED_TRACE(method);
        std::string manifest = kManifest;
        const std::string given = "compression = \"lz77 rle huffman\"";
        // The exact text of the [setup] line is replaced. The [[files]] lines use other methods
        // and never contain "lz77 rle huffman", so they stay as written.
        manifest.replace(manifest.find(given), given.size(), "compression = \"" + method + "\"");
        write("setup.toml", manifest);
        ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
        // out is cleared first so nothing extracted in the previous round can be read in this one.
        fs::remove_all(dir / "out");
        ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str();
        // stored is the packed form as extract wrote it, read before decompress rewrites the same
        // file.
        const std::string stored = read(dir / "out/userdir/Uninstall.exe");
        ASSERT_EQ(run({"decompress", path("out/userdir/Uninstall.exe")}), tool::kExitOk) << err.str();
        const std::string uninstaller = read(dir / "out/userdir/Uninstall.exe");
        if (!packed) packed = uninstaller;
        EXPECT_EQ(uninstaller, *packed);

        const compression::ByteView view(reinterpret_cast<const std::uint8_t*>(uninstaller.data()), uninstaller.size());
        // Starting from the raw size means a method only counts if it beats storing the file as
        // is. The strict < keeps the first of equally small methods, in kMethods order.
        std::size_t smallest = uninstaller.size();
        std::string smallestMethod(manifest::kStoredAsIs);
        for (const auto m : manifest::kMethods) {
            if (m == manifest::kStoredAsIs) continue;
            // CompressFile gives the stored file for method m, so its size compares directly with
            // the size of stored.
            const auto candidate = compression::encode::CompressFile(std::string(m), view);
            ASSERT_TRUE(candidate) << m;
            if (candidate->size() < smallest) {
                smallest = candidate->size();
                smallestMethod = m;
            }
        }
        // Some method must shrink the uninstaller; otherwise the test could not tell whether any
        // method was chosen.
        ASSERT_NE(smallestMethod, manifest::kStoredAsIs);
        EXPECT_EQ(stored.size(), smallest);
        // rfind(x, 0) == 0 checks that stored starts with the chosen method's name, the name the
        // decoder reads to pick its method.
        EXPECT_EQ(stored.rfind(smallestMethod, 0), 0u);
    }
}

TEST_F(BuildFixture, TheSameInputsGiveTheSameBytes) {
    writeApplication(dir);
    // The first build sets the reference bytes that both later builds must reproduce.
    ASSERT_EQ(build(dir / "setup.toml", "first.exe"), tool::kExitOk) << err.str();
    // Later times on every input, and the same inputs in another folder.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "app"))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    // Every source file now has a later write time, yet the output must not change, so no file
    // time may reach the setup.
    ASSERT_EQ(build(dir / "setup.toml", "second.exe"), tool::kExitOk) << err.str();
    // The copy includes its own setup.toml, so its relative sources resolve inside elsewhere/copy.
    // The folder the inputs lie in must not reach the output either.
    writeApplication(dir / "elsewhere" / "copy");
    ASSERT_EQ(build(dir / "elsewhere" / "copy" / "setup.toml", "third.exe"), tool::kExitOk) << err.str();

    const std::string first = read(dir / "first.exe");
    // The output must be longer than the setup program alone, so a pack was added.
    EXPECT_GT(first.size(), kProgram.size());
    EXPECT_EQ(read(dir / "second.exe"), first);
    EXPECT_EQ(read(dir / "third.exe"), first);
}

// The manifest's icon in both programs, and a setup for the whole machine
// that asks for elevation; an icon file or program that cannot take part is
// refused before anything is written.
TEST_F(BuildFixture, BothProgramsCarryTheIconAndAMachineWideSetupAsksForElevation) {
    writeApplication(dir);
    // A 1x1 bitmap icon: header, one entry, the picture.
    std::string ico("\0\0\1\0\1\0" "\1\1\0\0\1\0\x20\0" "\x30\0\0\0" "\x16\0\0\0", 22);
    // The picture is a 4-byte field plus 44 bytes, so ico has 22 + 48 = 70 bytes in all.
    ico += std::string("\x28\0\0\0", 4) + std::string(44, '\x7F');
    write("app.ico", ico);
    // uiAccess is kept so the test can show that the build changes only the level attribute.
    const std::string asInvoker = R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)";
    // Builds a test program whose resources include this manifest as type 24, id 1, language
    // 0x409.
    auto withManifest = [&](const std::string& code) {
        auto list = tooltest::TestProgramResources();
        resources::ResourceList_Put(list, {resources::ResourceKey::number(24), resources::ResourceKey::number(1),
                                           resources::ResourceKey::number(0x409), 0,
                                           resources::Bytes(asInvoker.begin(), asInvoker.end())});
        return tooltest::TestProgram(code, list);
    };
    write("program.exe", withManifest(kProgramCode));
    write("Uninstall.exe", withManifest("uninstaller"));
    std::string manifest = kManifest;
    manifest.replace(manifest.find("licence = "), 0, "icon = \"app.ico\"\nscope = \"machine\"\ncopyright = \"\u00a9 2026 Example Ltd\"\n");
    write("setup.toml", manifest);
    ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
    // The uninstaller is stored compressed in the pack, so it is extracted and decompressed before
    // its resources can be read.
    ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str();
    ASSERT_EQ(run({"decompress", path("out/userdir/Uninstall.exe")}), tool::kExitOk) << err.str();

    // Both programs must carry the same icon, the raised manifest and the version data; only
    // FileDescription differs, by role.
    for (const auto& [file, role] : {std::pair{"Setup.exe", "Setup"}, std::pair{"out/userdir/Uninstall.exe", "Uninstall"}}) {
        SCOPED_TRACE(file);
        const std::string bytes = read(dir / file);
        const auto list = resources::PeResources_Read(resources::Bytes(bytes.begin(), bytes.end()));
        ASSERT_TRUE(list.value) << list.error;
        std::string picture, group, level, version;
        // The data of all entries of each type is joined, so an extra icon or manifest resource
        // would show up as extra bytes and fail the comparison.
        for (const auto& r : list.value->entries) {
            const std::string data(r.data.begin(), r.data.end());
            if (r.type.id == resources::kTypeIcon) picture += data;
            if (r.type.id == resources::kTypeGroupIcon) group += data;
            if (r.type.id == resources::kTypeManifest) level += data;
            if (r.type.id == resources::kTypeVersion) version += data;
        }
        // The icon resource holds exactly the picture: every byte of the file after its first 22.
        EXPECT_EQ(picture, ico.substr(22));
        // The group resource must equal these 20 bytes exactly.
        EXPECT_EQ(group, std::string("\0\0\1\0\1\0" "\1\1\0\0\1\0\x20\0" "\x30\0\0\0" "\1\0", 20));
        // With scope = "machine", asInvoker is replaced by requireAdministrator and the rest of
        // the element stays as it was.
        EXPECT_EQ(level, R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)");
        const auto expected = resources::VersionInfo_Build(
            {{2, 1, 0, 0},
             {{"CompanyName", "Example Ltd"}, {"FileDescription", "Caf\u00e9 Writer " + std::string(role)},
              {"FileVersion", "2.1"}, {"LegalCopyright", "\u00a9 2026 Example Ltd"},
              {"ProductName", "Caf\u00e9 Writer"}, {"ProductVersion", "2.1"}}});
        EXPECT_EQ(version, std::string(expected.begin(), expected.end()));
    }

    // A damaged icon file, and programs without a manifest to raise.
    write("app.ico", ico.substr(0, 30));
    // ico.substr(0, 30) keeps the first 22 bytes but only 8 of the picture's 48, so the icon file
    // is refused with the reason given below.
    EXPECT_EQ(build(dir / "setup.toml", "Damaged.exe"), tool::kExitFailure);
    EXPECT_NE(err.str().find("the icon '" + path("app.ico") + "' is not an icon file: picture 1 lies outside the file"),
              std::string::npos)
        << err.str();
    // The icon is restored, so the next failure can only come from the program.
    write("app.ico", ico);
    // kProgram carries no manifest resource, so a machine-wide setup has no manifest to raise and
    // the build refuses it.
    write("program.exe", kProgram);
    EXPECT_EQ(build(dir / "setup.toml", "Plain.exe"), tool::kExitFailure);
    EXPECT_NE(err.str().find("'" + path("program.exe") + "': the program carries no application manifest; nothing written"),
              std::string::npos)
        << err.str();
    // This file holds the records but is no real program, so it fails at the PE header check
    // instead.
    write("program.exe", "MZ not a program " + pack::ConfigRecords_Embedded());
    EXPECT_EQ(build(dir / "setup.toml", "Fake.exe"), tool::kExitFailure);
    EXPECT_NE(err.str().find("'" + path("program.exe") + "': not a Windows program: no 'PE' header"), std::string::npos)
        << err.str();
    // None of the three refused builds may leave its output behind.
    EXPECT_FALSE(fs::exists(dir / "Damaged.exe") || fs::exists(dir / "Plain.exe") || fs::exists(dir / "Fake.exe"));
}

TEST_F(BuildFixture, RequiredSizeFromTheManifestWinsAndTheOutputIsReplaced) {
    writeApplication(dir);
    std::string manifest = kManifest;
    // 8 is the length of "[setup]\n". Re-inserting it with required_size = 7340032 (7 × 1,048,576)
    // adds the key as the table's first entry.
    manifest.replace(manifest.find("[setup]\n"), 8, "[setup]\nrequired_size = 7340032\n");
    write("setup.toml", manifest);
    // An older file occupies the output path. A successful build must replace it and leave no
    // Setup.exe.partial behind.
    write("Setup.exe", "an older build");
    ASSERT_EQ(build(dir / "setup.toml", "Setup.exe"), tool::kExitOk) << err.str();
    fakes::MemoryFileSystem files;
    files.addFile("C:\\Setup.exe", read(dir / "Setup.exe"));
    // The record must hold the manifest's value, not the 32,738 bytes the files add up to.
    EXPECT_EQ(pack::Setup_ReadConfigRecords(files, "C:\\Setup.exe", pack::Setup_InitRecordKey()).RequiredSize, 7340032);
    EXPECT_FALSE(fs::exists(dir / "Setup.exe.partial"));
}

// Any Unicode name Windows takes: in the manifest, in the source tree, in
// shortcut captions and the application's name. The setup program gets them
// in UTF-8, and the tool prints them so.
TEST_F(BuildFixture, NamesInAnyScriptAreTakenAndPrintedInUtf8) {
    // These are twelve names, one in a subfolder. Together with the uninstaller they make the 13
    // files of the summary.
    const std::vector<std::string> names = {
        "\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442.txt",   // Cyrillic
        "\u0395\u03b3\u03b3\u03c1\u03b1\u03c6\u03bf.txt",          // Greek
        "\u0130stanbul \u015eubat.txt",                                // Turkish
        "\u05de\u05e1\u05de\u05da.txt",                              // Hebrew
        "\u0645\u0633\u062a\u0646\u062f.txt",                       // Arabic
        "\u6587\u4ef6.txt",                                           // Chinese
        "\u30d5\u30a1\u30a4\u30eb.txt",                              // Japanese
        "\ud30c\uc77c.txt",                                           // Korean
        "\U0001F600 smile.txt",                                        // four bytes in UTF-8
        "stra\u00dfe.txt", "STRASSE.txt",                              // no one-to-one upper case: two names
        "\u0444\u0430\u0439\u043b/\u0432\u043b\u043e\u0436\u0435\u043d\u043d\u044b\u0439.txt",
    };
    // Each file's content is its own name, so two files swapped during packing would show as wrong
    // content.
    for (const auto& name : names) write("tree/" + name, name);
    // The shortcut names no folder, so start_menu_folder is required. Its backslash gives a nested
    // Start-menu folder, which the script must keep.
    write("app.toml", "[application]\n"
                      "name = \"\u041a\u0430\u0444\u0435 \u6587\u4ef6\"\n"
                      "start_menu_folder = '\u041a\u0430\u0444\u0435\\\u0395\u03b3\u03b3\u03c1\u03b1\u03c6\u03b1'\n"
                      "[[files]]\n"
                      "source = \"tree\"\n"
                      "target = '%userdir%\\\u0414\u0430\u043d\u043d\u044b\u0435\\'\n"
                      "[[shortcuts]]\n"
                      "name = \"\u05de\u05e1\u05de\u05da \U0001F600\"\n"
                      "target = '%userdir%\\\u0414\u0430\u043d\u043d\u044b\u0435\\\u6587\u4ef6.txt'\n");
    ASSERT_EQ(build(dir / "app.toml", "Setup.exe"), tool::kExitOk) << err.str();
    // The summary starts with the output path and the application's name printed in UTF-8.
    EXPECT_EQ(out.str().rfind(path("Setup.exe") + ": \u041a\u0430\u0444\u0435 \u6587\u4ef6, 13 files", 0), 0u)
        << out.str();
    // The progress lines name the targets in UTF-8.
    EXPECT_NE(err.str().find("%userdir%\\\u0414\u0430\u043d\u043d\u044b\u0435\\\U0001F600 smile.txt: "),
              std::string::npos)
        << err.str();

    // What the setup program reads: the name, the script, the pack's targets.
    fakes::MemoryMachine m;
    // The records are read from the fake file system alone; the machine for the extractor is built
    // from the same m afterwards.
    m.files.addFile("C:\\SETUP\\Setup.exe", read(dir / "Setup.exe"));
    EXPECT_EQ(pack::Setup_ReadConfigRecords(m.files, "C:\\SETUP\\Setup.exe", pack::Setup_InitRecordKey()).AppName,
              "\u041a\u0430\u0444\u0435 \u6587\u4ef6");
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, nullptr, "", "");
    // names use '/' below tree, while the fake file system uses '\', so the subfolder name is
    // converted before the lookup.
    for (auto name : names) {
        std::replace(name.begin(), name.end(), '/', '\\');
        EXPECT_TRUE(m.files.isFile("C:\\App\\\u0414\u0430\u043d\u043d\u044b\u0435\\" + name)) << name;
    }
    compression::RandomGenerator random;
    compression::Decompressor decoder(machine, random, nullptr);
    std::string temporary;
    ASSERT_TRUE(decoder.GFCompression_DecompressFile("C:\\SETUP\\Install.dat", false, temporary));
    InstallScript script;
    // Starting from CodePage1252 makes the check below prove that InstallFile_Read wrote Utf8 into
    // form8.
    TextForm form8 = TextForm::CodePage1252;
    ASSERT_EQ(InstallFile_Read(machine, "C:\\SETUP\\Install.dat", script, &form8), InstallFileStatus::Ok);
    EXPECT_EQ(form8, TextForm::Utf8);
    EXPECT_EQ(script.Application.StartMenuFolder, "\u041a\u0430\u0444\u0435\\\u0395\u03b3\u03b3\u03c1\u03b1\u03c6\u03b1");
    EXPECT_EQ(script.Shortcuts.at(0).LinkName, "\u05de\u05e1\u05de\u05da \U0001F600");

    ASSERT_EQ(run({"inspect", path("Setup.exe")}), tool::kExitOk) << err.str();
    EXPECT_NE(out.str().find("configuration: AppName \"\u041a\u0430\u0444\u0435 \u6587\u4ef6\""), std::string::npos);
    // inspect's text2 value must show the shortcut's target in UTF-8.
    EXPECT_NE(out.str().find("text2 \"%userdir%\\\u0414\u0430\u043d\u043d\u044b\u0435\\\u6587\u4ef6.txt\""),
              std::string::npos);
    EXPECT_NE(out.str().find("texts: UTF-8"), std::string::npos) << out.str();
    ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str();
    // extract must write the targets as UTF-8 file names on the host, including the emoji name.
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "userdir" / "\u0414\u0430\u043d\u043d\u044b\u0435" / "\U0001F600 smile.txt"));
}

// What Windows refuses in a name is refused with the manifest's file and line;
// two names Windows takes for one (its letter case rules) too.
TEST_F(BuildFixture, NamesWindowsRefusesAreErrorsWithTheirLine) {
    write("app.exe", "MZ app");
    const std::string head = "[application]\nname = \"App\"\n[[files]]\nsource = \"app.exe\"\n";  // lines 1-4
    struct Case {
        const char* name;
        std::vector<std::string> tree; // files below "tree/"
        std::string manifest;
        std::string error; // after the manifest's path
    };
    const Case cases[] = {
        {"device name", {}, head + "target = '%userdir%\\CON.txt'\n",
         ":5: target '%userdir%\\CON.txt' holds 'CON.txt', a device name Windows reserves (with any extension)"},
        {"device name, folder", {}, head + "target = '%userdir%\\nul\\a.txt'\n", ":5: target '%userdir%\\nul\\a.txt' holds 'nul'"},
        {"device name, superscript", {}, head + "target = '%userdir%\\com\u00b9.log'\n", ":5: target '%userdir%\\com\u00b9.log' holds 'com\u00b9.log', a device name"},
        {"ends in a dot", {}, head + "target = '%userdir%\\name.'\n",
         ":5: target '%userdir%\\name.' holds 'name.', which ends in a dot or a blank (Windows drops them)"},
        {"folder ends in a blank", {}, head + "target = '%userdir%\\\u0434\u0438\u0440 \\a.txt'\n",
         ":5: target '%userdir%\\\u0434\u0438\u0440 \\a.txt' holds '\u0434\u0438\u0440 ', which ends in a dot or a blank"},
        {"forbidden character", {}, head + "target = '%userdir%\\\u6587*.txt'\n",
         ":5: target '%userdir%\\\u6587*.txt' holds '*', which Windows does not allow in names"},
        {"colon", {}, head + "target = '%userdir%\\a:b.txt'\n", ":5: target '%userdir%\\a:b.txt' holds ':'"},
        {"control character", {}, head + "target = \"%userdir%\\\\a\\u0007.txt\"\n", ":5: 'target' holds a control character"},
        {"file named like a device in the tree", {"aux.txt", "ok.txt"},
         "[application]\nname = \"App\"\n[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n",
         ":4: target '%userdir%\\aux.txt' holds 'aux.txt', a device name"},
        {"file name ending in a dot in the tree", {"notes."},
         "[application]\nname = \"App\"\n[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n",
         ":4: target '%userdir%\\notes.' holds 'notes.', which ends in a dot"},
        {"control character in the tree", {"tab\there.txt"},
         "[application]\nname = \"App\"\n[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n",
         ":4: target '%userdir%\\tab\there.txt' holds a control character (U+0009)"},
        {"name that is no UTF-8 in the tree", {"caf\xE9.txt"},
         "[application]\nname = \"App\"\n[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n",
         ":4: target '%userdir%\\caf\\xE9.txt' holds 'caf\\xE9.txt', which is not UTF-8"},
        {"letter case in the tree", {"\u00c4.txt", "\u00e4.txt"},
         "[application]\nname = \"App\"\n[[files]]\nsource = \"tree\"\ntarget = '%userdir%\\'\n",
         ":4: target '%userdir%\\\u00e4.txt' is also the target of a file named on line 4"},
        {"letter case across tables", {},
         head + "target = '%userdir%\\\u0414\u043e\u043a.txt'\n[[files]]\nsource = \"app.exe\"\n"
                "target = '%userdir%\\\u0434\u043e\u043a.TXT'\n",
         ":8: target '%userdir%\\\u0434\u043e\u043a.TXT' is also the target of a file named on line 5"},
        {"letter case of a folder", {},
         head + "target = '%userdir%\\\u00c9t\u00e9\\a.txt'\n[[files]]\nsource = \"app.exe\"\n"
                "target = '%userdir%\\\u00e9T\u00c9\\A.txt'\n",
         ":8: target '%userdir%\\\u00e9T\u00c9\\A.txt' is also the target of a file named on line 5"},
        {"application name ends in a dot", {},
         "[application]\nname = \"App.\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":2: 'name' 'App.' holds 'App.', which ends in a dot or a blank"},
        {"application name is a device", {},
         "[application]\nname = \"PRN\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
         ":2: 'name' 'PRN' holds 'PRN', a device name"},
        {"shortcut named like a device", {},
         head + "target = '%userdir%\\'\n[[shortcuts]]\nfolder = \"Tools\"\nname = \"Con\"\ntarget = 'x.exe'\n",
         ":8: 'name' 'Con' holds 'Con', a device name"},
        {"shortcuts that differ in letter case", {},
         head + "target = '%userdir%\\'\n[[shortcuts]]\nfolder = \"\u00dcber\"\nname = \"\u00c4pfel\"\ntarget = 'x.exe'\n"
                "[[shortcuts]]\nfolder = \"\u00fcBER\"\nname = \"\u00e4PFEL\"\ntarget = 'y.exe'\n",
         ":12: shortcut '\u00e4PFEL' is also the name of a shortcut in the same folder on line 8"},
        {"Start-menu folder ends in a dot", {},
         "[application]\nname = \"App\"\nstart_menu_folder = 'Tools\\\u0394.'\n[[files]]\nsource = \"app.exe\"\n"
         "target = '%userdir%\\'\n",
         ":3: 'start_menu_folder' 'Tools\\\u0394.' holds '\u0394.', which ends in a dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // tree is removed each round so files of one case cannot reach the next.
        fs::remove_all(dir / "tree");
        for (const auto& name : c.tree) write("tree/" + name, "x");
        write("bad.toml", c.manifest);
        EXPECT_EQ(build(dir / "bad.toml", "Setup.exe"), tool::kExitFailure);
        // The error text must follow the manifest's path directly, so the ":line:" prefix is
        // checked as well.
        EXPECT_NE(err.str().find(path("bad.toml") + c.error), std::string::npos) << err.str();
        // Even for the name that is no UTF-8, stderr must stay valid UTF-8; that name is printed
        // with \xE9 spelled out.
        EXPECT_TRUE(isValidUtf8(err.str())) << err.str();
        EXPECT_FALSE(fs::exists(dir / "Setup.exe"));
    }
    // What Windows takes is taken: a shortcut name ending in a dot ("App..lnk"),
    // names that only look alike ("stra\u00dfe" and "STRASSE").
    write("good.toml", head + "target = '%userdir%\\stra\u00dfe.txt'\n[[files]]\nsource = \"app.exe\"\n"
                              "target = '%userdir%\\STRASSE.txt'\n[[shortcuts]]\nfolder = \"Tools\"\nname = \"App.\"\n"
                              "target = 'x.exe'\n");
    // ß and SS are not treated as one name under letter case, and "App." is accepted as a shortcut
    // name.
    EXPECT_EQ(build(dir / "good.toml", "Setup.exe"), tool::kExitOk) << err.str();
}

// The real ToolMachine is used instead of the fixture. Commands() lists every command, so a new
// command is checked without changes to this test.
TEST(BuildCommandLine, EveryCommandHasHelpWithAnExampleAndTheToolAVersion) {
    std::ostringstream out, err;
    tool::ToolMachine host(err);
    auto machine = host.machine();
    tool::Context context{machine, out, err};
    for (const auto& command : tool::Commands()) {
        SCOPED_TRACE(std::string(command.name));
        out.str("");
        // Each command's --help must succeed and print an example that starts with "setupmaker"
        // and the command's name.
        EXPECT_EQ(tool::RunTool(context, {std::string(command.name), "--help"}), tool::kExitOk);
        EXPECT_NE(out.str().find("example:\n  setupmaker " + std::string(command.name) + " "), std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find("exit codes: 0 done, 1 failure"), std::string::npos);
    }
    out.str("");
    // --version prints exactly the tool's name, kToolVersion and a newline.
    EXPECT_EQ(tool::RunTool(context, {"--version"}), tool::kExitOk);
    EXPECT_EQ(out.str(), "setupmaker " + std::string(tool::kToolVersion) + "\n");
    // An unknown option is a usage error, and err must name the option.
    EXPECT_EQ(tool::RunTool(context, {"--frobnicate"}), tool::kExitUsage);
    EXPECT_NE(err.str().find("unknown option '--frobnicate'"), std::string::npos);
}

} // namespace
