// Every command that writes a file writes only its own new file: a link
// planted at the temporary name or at the output is never written through,
// an output that names one of the command's inputs or a folder is refused
// before anything is written, and a failed write leaves no temporary file.
#include "client/pack/ConfigRecords.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <regex>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// Built once at namespace scope from a payload of 3000 'p', the embedded config records and 2000
// 'q'. Each SetUp writes it to program.exe, which build and pack both read.
const std::string kProgram =
    tooltest::TestProgram("setup program " + std::string(3000, 'p') + pack::ConfigRecords_Embedded() +
                          std::string(2000, 'q'));

// One command that writes OUT, and the inputs it reads (names in the test's
// folder) that OUT must never replace.
struct Writer {
    std::string name;
    // Builds the whole command line for a given output path, so one writer can be run with its
    // output spelt in many ways.
    std::function<std::vector<std::string>(const std::string& out)> args;
    // Paths relative to the test's folder. The refusal test compares their bytes before and after
    // each run.
    std::vector<std::string> inputs;
};

// dir, path(), write(), read(), run() and err come from ToolFolderFixture. run()'s result is
// compared with the tool's exit codes, and err holds the messages.
struct OutputWriting : tooltest::ToolFolderFixture {
    OutputWriting() : ToolFolderFixture("output-writing") {}

    // Writes every file any writer reads, so each command can succeed when its output is harmless.
    void SetUp() override {
        ToolFolderFixture::SetUp();
        std::string exe = "MZ app";
        // Appends 4000 bytes, byte i being (i*7919)%251; for example, i=1 gives 138. Every value
        // stays below 251.
        for (int i = 0; i < 4000; ++i) exe += static_cast<char>((i * 7919) % 251);
        write("app.exe", exe);
        write("program.exe", kProgram);
        write("Uninstall.exe", tooltest::TestProgram("uninstaller " + std::string(3000, 'u')));
        write("docs/page.txt", "a page of the manual");
        // The length arguments make each string keep its zero bytes, which a bare literal would
        // cut at the first "\0". The icon key of app.toml names this file, so it is one of build's
        // inputs.
        write("app.ico", std::string("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\x30\0\0\0\x16\0\0\0", 22) +
                             std::string("\x28\0\0\0", 4) + std::string(44, '\x7F'));
        // Two [[files]] entries, app.exe and the docs folder. Build therefore reads docs/page.txt,
        // and the folder case of the refusal test meets a real folder source.
        write("app.toml", "[application]\nname = \"App\"\nicon = \"app.ico\"\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n"
                          "[[files]]\nsource = \"docs\"\ntarget = '%userdir%\\docs\\'\n");
        write("app.list", "file app.exe => %userdir%\\app.exe\n");
        write("script.txt", "application \"\" \"Application\" \"%userdir%\\\\app.exe\" \"Application\"\n"
                            "file \"\" \"%userdir%\\\\app.exe\" remove\n"
                            "file \"\" \"%userdir%\\\\readme.txt\" keep\n");
        // Planted links lead here; its bytes must stay "victim" through every run.
        write("victim.txt", "victim");
    }

    std::vector<Writer> writers() {
        // Four writers. Each input list holds the files that command reads, which an output may
        // never replace.
        return {
            {"build",
             [this](const std::string& out) {
                 return std::vector<std::string>{"build", path("app.toml"), "-o", out, "--setup-program",
                                                 path("program.exe"), "--uninstaller", path("Uninstall.exe"), "-q"};
             },
             {"app.toml", "app.exe", "docs/page.txt", "program.exe", "Uninstall.exe", "app.ico"}},
            {"pack",
             [this](const std::string& out) {
                 return std::vector<std::string>{"pack", path("app.list"), out, path("program.exe")};
             },
             {"app.list", "app.exe", "program.exe"}},
            {"compress",
             [this](const std::string& out) {
                 // compress takes a method name, its input and, last, its output.
                 return std::vector<std::string>{"compress", "zlib", path("app.exe"), out};
             },
             {"app.exe"}},
            {"script-build",
             [this](const std::string& out) {
                 return std::vector<std::string>{"script-build", path("script.txt"), out};
             },
             {"script.txt"}},
        };
    }

    // Names in the folder (and in out/) other than the test's own files:
    // temporary files left behind.
    std::vector<std::string> leftovers(const std::vector<std::string>& own) {
        std::vector<std::string> left;
        // recursive_directory_iterator does not follow directory links by default, so the search
        // stays inside the folder.
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string name = e.path().lexically_relative(dir).generic_string();
            // Any relative name containing ".partial" counts unless it is listed in `own`; for
            // example, "out/Setup.exe.<16 hex digits>.partial" would be reported.
            if (name.find(".partial") != std::string::npos &&
                std::find(own.begin(), own.end(), name) == own.end())
                left.push_back(name);
        }
        return left;
    }

    std::map<std::string, std::string> contents(const std::vector<std::string>& names) {
        std::map<std::string, std::string> all;
        for (const auto& name : names) all[name] = read(dir / name);
        return all;
    }
    // The names whose bytes are no longer those of `before`.
    std::vector<std::string> changed(const std::map<std::string, std::string>& before) {
        std::vector<std::string> names;
        // A missing file reads back differently from its stored bytes, so it is reported too.
        for (const auto& [name, bytes] : before)
            if (read(dir / name) != bytes) names.push_back(name);
        return names;
    }
};

TEST_F(OutputWriting, ALinkPlantedAtTheTemporaryNameOrAtTheOutputIsNeverWrittenThrough) {
    struct Plant {
        const char* what;
        const char* at;        // below out/
        const char* leadsTo;   // relative to the test's folder
    };
    const Plant plants[] = {
        {"a link at the old fixed temporary name to an existing file", "Setup.exe.partial", "victim.txt"},
        {"a link at the old fixed temporary name leading nowhere", "Setup.exe.partial", "nowhere.txt"},
        {"a link at the output to an existing file", "Setup.exe", "victim.txt"},
        {"a link at the output leading nowhere", "Setup.exe", "nowhere.txt"},
    };
    for (const auto& writer : writers()) {
        for (const auto& plant : plants) {
            SCOPED_TRACE(writer.name + ": " + plant.what);
            // out/ is made anew for each pair, so an earlier output or link cannot carry over.
            fs::remove_all(dir / "out");
            fs::create_directories(dir / "out");
            // The link at out/<at> points to dir/<leadsTo>, which may not exist (a dangling link).
            fs::create_symlink(dir / plant.leadsTo, dir / "out" / plant.at);
            // The command must succeed despite the link, replacing it rather than writing through
            // it.
            ASSERT_EQ(run(writer.args(path("out/Setup.exe"))), tool::kExitOk) << err.str();
            EXPECT_EQ(changed({{"victim.txt", "victim"}}), std::vector<std::string>{});
            // symlink_status counts even a link at that name, so any file created through the
            // dangling link fails the test.
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere.txt")));
            // The output is a file of its own, with what the command wrote.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "out" / "Setup.exe")));
            EXPECT_GT(fs::file_size(dir / "out" / "Setup.exe"), 0u);
            // A link at another name is no business of the command's: it stays as it was.
            if (std::string(plant.at) != "Setup.exe") {
                EXPECT_EQ(fs::read_symlink(dir / "out" / plant.at), dir / plant.leadsTo);
            }
            // The plant itself sits at "out/Setup.exe.partial" in two cases, so only other
            // ".partial" names count as left-over temporary files.
            EXPECT_EQ(leftovers({"out/Setup.exe.partial"}), std::vector<std::string>{});
        }
    }
}

TEST_F(OutputWriting, AnOutputThatNamesAnInputOrAFolderIsRefusedBeforeAnythingIsWritten) {
    fs::create_directories(dir / "sub");
    // Ways to name a file other than its own name.
    const std::vector<std::pair<std::string, std::function<std::string(const std::string&)>>> spellings = {
        {"its name", [&](const std::string& input) { return path(input); }},
        {"with ./", [&](const std::string& input) { return (dir / "." / input).string(); }},
        {"through ..", [&](const std::string& input) { return (dir / "sub" / ".." / input).string(); }},
        {"relative to the working folder",
         [&](const std::string& input) { return (dir / input).lexically_proximate(fs::current_path()).string(); }},
        {"a hard link",
         [&](const std::string& input) {
             // create_hard_link fails when the new name exists, so the link from the previous
             // input is removed first; remove does nothing when nothing is there.
             fs::remove(dir / "sub" / "hard");
             fs::create_hard_link(dir / input, dir / "sub" / "hard");
             return path("sub/hard");
         }},
        {"a link",
         [&](const std::string& input) {
             // The same holds for create_symlink.
             fs::remove(dir / "sub" / "soft");
             fs::create_symlink(dir / input, dir / "sub" / "soft");
             return path("sub/soft");
         }},
    };
    for (const auto& writer : writers()) {
        // The snapshot is taken once per writer; every refused run must leave those bytes as they
        // were.
        const auto before = contents(writer.inputs);
        for (const auto& input : writer.inputs) {
            for (const auto& [how, spell] : spellings) {
                SCOPED_TRACE(writer.name + ": " + input + " named by " + how);
                const std::string out = spell(input);
                EXPECT_EQ(run(writer.args(out)), tool::kExitFailure);
                // The output is quoted as spelt in the arguments, not as resolved, and the
                // command's name follows "setupmaker ".
                EXPECT_NE(err.str().find("setupmaker " + writer.name + ": the output '" + out +
                                         "' is the same file as "),
                          std::string::npos)
                    << err.str();
                EXPECT_NE(err.str().find("'; nothing written\n"), std::string::npos) << err.str();
                EXPECT_EQ(changed(before), std::vector<std::string>{});
                // No name may contain ".partial" at all, since the refusal comes before anything
                // is started.
                EXPECT_EQ(leftovers({}), std::vector<std::string>{});
            }
        }
        // A folder (for build, the folder source itself).
        SCOPED_TRACE(writer.name + ": a folder");
        // For build, docs is also a source folder.
        EXPECT_EQ(run(writer.args(path("docs"))), tool::kExitFailure);
        EXPECT_NE(err.str().find("the output '" + path("docs") + "' is a folder; nothing written"), std::string::npos)
            << err.str();
        EXPECT_EQ(changed({{"docs/page.txt", "a page of the manual"}}), std::vector<std::string>{});
        // docs still holds only page.txt, so nothing was written into the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "docs"), fs::directory_iterator()), 1);
    }
    // The messages name what the output would have replaced.
    EXPECT_EQ(run(writers()[0].args(path("./app.toml"))), tool::kExitFailure);
    EXPECT_NE(err.str().find("is the same file as the manifest '" + path("app.toml") + "'"), std::string::npos)
        << err.str();
    EXPECT_EQ(run(writers()[0].args(path("app.exe"))), tool::kExitFailure);
    EXPECT_NE(err.str().find("is the same file as the source '" + path("app.exe") + "'"), std::string::npos)
        << err.str();
}

// The system refuses to let a file grow past a size: writes beyond it fail
// (the signal it would send is ignored meanwhile), as on a full disk.
class FileSizeLimit {
public:
    // Lowers the soft file-size limit. With SIGXFSZ ignored, a write past the limit fails with an
    // error instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limits are kept so the destructor can restore them.
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from a copy keeps the hard limit; only rlim_cur changes.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the previous handler, so the limit covers only the object's scope.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(OutputWriting, AWriteThatFailsLeavesTheOldOutputAndNoTemporaryFile) {
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.name);
        // The existing output must survive the failed run unchanged.
        write("out/Setup.exe", "the previous output");
        int rc = 0;
        {
            // 40 bytes lie below what each command writes, so every command fails partway; the
            // limit ends at the closing brace, before the checks run.
            const FileSizeLimit limit(40);
            rc = run(writer.args(path("out/Setup.exe")));
        }
        EXPECT_EQ(rc, tool::kExitFailure);
        EXPECT_NE(err.str().find("cannot write '" + path("out/Setup.exe") + "'"), std::string::npos) << err.str();
        // The old bytes remain, so the failed write never touched the output itself.
        EXPECT_EQ(read(dir / "out" / "Setup.exe"), "the previous output");
        EXPECT_EQ(leftovers({}), std::vector<std::string>{});
        // Without the limit the same command writes it.
        EXPECT_EQ(run(writer.args(path("out/Setup.exe"))), tool::kExitOk) << err.str();
        EXPECT_NE(read(dir / "out" / "Setup.exe"), "the previous output");
    }
}

// ---------------------------------------------------------------- the helper itself

TEST(FileReplacement, TemporaryNamesAreUnguessableAndTwoWritersNeverMix) {
    // An in-memory file system, so these checks touch no disk.
    fakes::MemoryFileSystem files;
    files.addFile("C:\\out\\Setup.exe", "old");
    tool::FileReplacement first(files, "C:\\out\\Setup.exe");
    tool::FileReplacement second(files, "C:\\out\\Setup.exe");
    // Two replacements of one target are open at once; each must create its own temporary file.
    ASSERT_TRUE(first.created());
    ASSERT_TRUE(second.created());
    // The temporary name is the target, a dot, 16 upper-case hex digits and ".partial".
    const std::regex form(R"(C:\\out\\Setup\.exe\.[0-9A-F]{16}\.partial)");
    EXPECT_TRUE(std::regex_match(first.temporaryPath(), form)) << first.temporaryPath();
    EXPECT_TRUE(std::regex_match(second.temporaryPath(), form)) << second.temporaryPath();
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());

    const std::string a(1000, 'a'), b(700, 'b');
    // The span views the string returned by substr without copying it; that string lives until the
    // end of the full expression holding the write call.
    const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    EXPECT_TRUE(first.write(bytes(a.substr(0, 500))));
    EXPECT_TRUE(second.write(bytes(b.substr(0, 300))));
    EXPECT_TRUE(first.write(bytes(a.substr(500))));
    // The target keeps "old" while first's 1000 bytes sit in its temporary file.
    EXPECT_EQ(files.fileText("C:\\out\\Setup.exe"), "old"); // nothing is seen before it is complete
    // The first commit puts a's 1000 bytes in place; second keeps writing its own temporary file,
    // and its later commit replaces the target again, so the last commit wins.
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(files.fileText("C:\\out\\Setup.exe"), a);
    EXPECT_TRUE(second.write(bytes(b.substr(300))));
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(files.fileText("C:\\out\\Setup.exe"), b);
    // The fake lists paths in upper case. Only the drive, the folder and the target remain, so
    // both temporary files are gone.
    EXPECT_EQ(files.allPaths(), (std::vector<std::string>{"C:\\", "C:\\OUT", "C:\\OUT\\SETUP.EXE"}));
}

TEST(FileReplacement, AFailureAtAnyStepLeavesTheTargetAndNoTemporaryFile) {
    struct Case {
        const char* what;
        std::function<void(fakes::MemoryFileSystem&)> arrange;
        std::string target;
        bool commit; // false: the object goes without commit()
    };
    // The cases: a protected folder, 100 bytes of free space for a 1000-byte write, a failing move
    // onto the target, a missing folder, and an object dropped without commit.
    const Case cases[] = {
        {"the folder cannot be written", [](auto& f) { f.protect("C:\\out"); }, "C:\\out\\Setup.exe", true},
        {"the disk fills up", [](auto& f) { f.setFreeSpace(100); }, "C:\\out\\Setup.exe", true},
        {"the rename fails", [](auto& f) { f.failMoves("C:\\out\\Setup.exe"); }, "C:\\out\\Setup.exe", true},
        {"the folder is missing", [](auto&) {}, "C:\\missing\\Setup.exe", true},
        {"given up before commit", [](auto&) {}, "C:\\out\\Setup.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::MemoryFileSystem files;
        files.addFile("C:\\out\\Setup.exe", "old");
        c.arrange(files);
        const auto before = files.allPaths();
        {
            tool::FileReplacement file(files, c.target);
            const std::vector<std::uint8_t> bytes(1000, 'n');
            const bool written = file.write(bytes);
            if (c.commit) {
                // && calls commit only after a successful write; the check passes whichever step
                // fails.
                EXPECT_FALSE(written && file.commit());
            }
        }
        // The same paths as before the object was made: no temporary file remains and nothing new
        // exists.
        EXPECT_EQ(files.allPaths(), before);
        EXPECT_EQ(files.fileText("C:\\out\\Setup.exe"), "old");
    }
    // The whole-file form reports the failure.
    fakes::MemoryFileSystem files;
    files.addDirectory("C:\\out");
    files.protect("C:\\out");
    // The one-call form returns false; the listing shows it left no temporary file in C:\OUT.
    EXPECT_FALSE(tool::WriteFileReplacing(files, "C:\\out\\Setup.exe", {1, 2, 3}));
    EXPECT_EQ(files.allPaths(), (std::vector<std::string>{"C:\\", "C:\\OUT"}));
}

} // namespace
