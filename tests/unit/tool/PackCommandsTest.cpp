// setupmaker's pack, configure, inspect and extract, on real files in a
// temporary directory; packs it writes are run by the extractor.
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "client/pack/PackWriter.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/FixtureFiles.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/Command.h"
#include "tool/ToolMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives the tests a temporary folder through the base fixture's write, read, path, run, out, err
// and dir. It adds extractInMemory so that a pack the tool wrote is checked against the setup's
// own extractor, and not only against the tool's listing.
struct ToolFixture : tooltest::ToolFolderFixture {
    ToolFixture() : ToolFolderFixture("pack-tool") {}

    // Runs a pack file's bytes through the real extractor on an in-memory machine.
    struct Extracted {
        // The fake machine whose files and processes the assertions read after extraction. It
        // lives in the returned object, so what it recorded is still there once extractInMemory
        // has returned.
        fakes::MemoryMachine m;
        fakes::MemoryForm form;
    };
    // Places the pack file's bytes where the setup program itself would be, loads the form, then
    // extracts into C:\App. In the assertions a %userdir% target lands under C:\App, so
    // %userdir%\doc\readme.txt becomes C:\App\doc\readme.txt. %currentdir% stands for C:\SETUP,
    // the folder of the setup path, so %currentdir%\helper.exe is started as C:\SETUP\helper.exe.
    std::unique_ptr<Extracted> extractInMemory(const std::string& packFile) {
        auto e = std::make_unique<Extracted>();
        const std::string bytes = read(packFile);
        // The same path is handed to SPackC_ExtractPack below, so the extractor reads the pack
        // from the file it takes to be its own program.
        e->m.files.addFile("C:\\SETUP\\setupclient.exe", bytes);
        platform::Machine machine = e->m.machine();
        pack::SPACKCfrm x(machine, e->form);
        x.Form_Load();
        // No result is returned from the extraction; callers see success or failure only through
        // what did or did not land in the fake machine.
        x.SPackC_ExtractPack("C:\\SETUP\\setupclient.exe", "C:\\App", true, nullptr, "", "");
        return e;
    }
};

// Writes a list using every kind of line, packs it, and checks the one pack twice. The inspect
// listing must show each record with its number and texts, and the in-memory setup must write the
// files and start the programs.
TEST_F(ToolFixture, PackFromAListIsWhatTheExtractorRuns) {
    write("files/readme.txt", "read me");
    write("files/big.bin", std::string(200000, 'b'));
    // The list allows a comment line, a blank line, and extra spaces around 'file', around '=>' or
    // at the end of a line. The second file line, written without spaces round the arrow, must
    // still give the target %userdir%\big.bin.
    write("app.list",
          "# the application\n"
          "file files/readme.txt => %userdir%\\doc\\readme.txt\n"
          "  file   files/big.bin=>%userdir%\\big.bin  \n"
          "\n"
          "run notepad.exe %userdir%\\doc\\readme.txt\n"
          "run-with-args %currentdir%\\helper.exe\n"
          "delete C:\\old.txt\n"
          "close-window Old App\n"
          "delete-after-close C:\\old.exe\n"
          "pause 0.5\n"
          "nested %currentdir%\\more.pak @ 17\n"
          "end\n");
    ASSERT_EQ(run({"pack", path("app.list"), path("app.pak")}), 0) << err.str();

    ASSERT_EQ(run({"inspect", path("app.pak")}), 0) << err.str();
    const std::string listing = out.str();
    // Ten records in all: two WriteFile records; one each of run, run-with-args, delete,
    // close-window, delete-after-close, pause and nested; and the end record. The data total
    // 200007 is 7 + 200000, the two files' sizes, which each WriteFile also carries as its text3.
    for (const char* expected :
         {"pack start marker at position 1\n", ": 810 WriteFile text2 \"%userdir%\\doc\\readme.txt\" text3 \"7\", 7 data bytes",
          ": 810 WriteFile text2 \"%userdir%\\big.bin\" text3 \"200000\", 200000 data bytes",
          ": 811 RunProgram text2 \"notepad.exe %userdir%\\doc\\readme.txt\"", ": 813 RunProgramWithArguments",
          ": 814 RemoveFile text2 \"C:\\old.txt\"", ": 815 CloseWindow text2 \"Old App\"", ": 816 RemoveFileAfterClose",
          ": 818 Pause text2 \"0.5\"", ": 817 ExtractNestedPack text2 \"%currentdir%\\more.pak\" text3 \"17\"",
          ": 812 EndProgram", "10 records, 2 files, 200007 data bytes\n"})
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;

    auto e = extractInMemory(path("app.pak"));
    EXPECT_EQ(e->m.files.fileText("C:\\App\\doc\\readme.txt"), "read me");
    EXPECT_EQ(e->m.files.fileText("C:\\App\\big.bin"), std::string(200000, 'b'));
    // Only the two run lines start processes. The program part is quoted and the rest follows
    // after a space, so run-with-args without arguments yields the quoted C:\SETUP\helper.exe
    // followed by a trailing blank.
    EXPECT_EQ(e->m.processes.started,
              (std::vector<std::string>{"\"notepad.exe\" %userdir%\\doc\\readme.txt", "\"C:\\SETUP\\helper.exe\" "}));
}

// The pack command's optional fourth argument names a program. The output is a copy of that
// program with the pack behind it, and the program file itself is left as it was.
TEST_F(ToolFixture, PackIsAppendedToACopyOfTheProgram) {
    write("program.exe", "MZ program image bytes");
    write("a.txt", "A");
    write("app.list", "file a.txt => %userdir%\\a.txt\n");
    ASSERT_EQ(run({"pack", path("app.list"), path("setup.exe"), path("program.exe")}), 0) << err.str();
    const std::string setup = read(dir / "setup.exe");
    // rfind from position 0 can only match at the start, so this checks that setup.exe begins with
    // the program's bytes.
    EXPECT_EQ(setup.rfind("MZ program image bytes", 0), 0u);
    EXPECT_EQ(read(dir / "program.exe"), "MZ program image bytes");
    // The extractor finds the pack behind the program bytes, the same way it finds it in a real
    // setup.
    EXPECT_EQ(extractInMemory(path("setup.exe"))->m.files.fileText("C:\\App\\a.txt"), "A");

    // A program that already carries a pack is refused.
    EXPECT_EQ(run({"pack", path("app.list"), path("twice.exe"), path("setup.exe")}), 1);
    EXPECT_NE(err.str().find("already holds a pack start marker"), std::string::npos);
    // The refusal leaves no twice.exe behind.
    EXPECT_FALSE(fs::exists(dir / "twice.exe"));
}

// Each bad list must fail with exit code 1, give an error naming the list file and the 1-based
// line where shown, and leave no output file. Calling pack without an output path is a different
// failure, with exit code 2.
TEST_F(ToolFixture, ListErrorsNameTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"run a.exe\nfrobnicate x\n", "app.list:2: cannot read 'frobnicate x'"},
        {"file missing.txt => %userdir%\\m.txt\n", "app.list:1: cannot read '"},
        {"file a.txt %userdir%\\a.txt\n", "app.list:1: expected 'file SOURCE => TARGET'"},
        {"file a.txt => %userdir%\\\n", "with a target file name"},
        {"nested x.pak @ -3\n", "the position after '@' must be a whole number"},
        {"pause soon\n", "cannot read 'pause soon'"},
        {"run " + std::string(20000, 'x') + "\n", "longer than 32767 bytes"},
        // The list is UTF-8: a code page 1252 letter is refused, shown as hex.
        {"run a.exe\ndelete C:\\caf\xE9.txt\n", "app.list:2: the line is not UTF-8: delete C:\\caf\\xE9.txt"},
    };
    // a.txt exists so that the cases naming it fail on the line's form or target, not on a missing
    // source.
    write("a.txt", "A");
    for (const auto& [list, message] : cases) {
        write("app.list", list);
        EXPECT_EQ(run({"pack", path("app.list"), path("out.pak")}), 1) << list;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        // Failing input never leaves a partly written out.pak behind.
        EXPECT_FALSE(fs::exists(dir / "out.pak"));
    }
    EXPECT_EQ(run({"pack", path("app.list")}), 2);
}

// configure rewrites the app name and required size inside the records of an existing program
// without changing its length. The file here is the embedded records with 5000 filler bytes before
// them and 3000 after.
TEST_F(ToolFixture, ConfigureSetsBothRecordsInPlace) {
    const std::string before = std::string(5000, 'i') + pack::ConfigRecords_Embedded() + std::string(3000, 't');
    write("setup.exe", before);
    ASSERT_EQ(run({"configure", path("setup.exe"), "Wonder App 2", "7340032"}), 0) << err.str();
    const std::string after = read(dir / "setup.exe");
    // Bytes outside the range from 5000 to 5408 must be untouched, so configure writes only within
    // the records that start at offset 5000.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 5000), before.substr(0, 5000));
    EXPECT_EQ(after.substr(5408), before.substr(5408));

    fakes::MemoryFileSystem files;
    files.addFile("C:\\setup.exe", after);
    // The records are read back with the setup's own reader and key, so the tool and the setup
    // agree on the format. 7340032 is 7 × 1048576.
    const auto values = pack::Setup_ReadConfigRecords(files, "C:\\setup.exe", pack::Setup_InitRecordKey());
    EXPECT_EQ(values.AppName, "Wonder App 2");
    EXPECT_EQ(values.RequiredSize, 7340032);

    ASSERT_EQ(run({"inspect", path("setup.exe")}), 0);
    EXPECT_NE(out.str().find("configuration: AppName \"Wonder App 2\", RequiredSize 7340032"), std::string::npos);
    // The file has records but no pack start marker, so inspect reports the configuration and then
    // 'no pack'.
    EXPECT_NE(out.str().find("no pack"), std::string::npos);

    // A name in UTF-8, up to 35 bytes of it.
    ASSERT_EQ(run({"configure", path("setup.exe"), "\u041a\u0430\u0444\u0435 \U0001F600", "1"}), 0) << err.str();
    // addFile on the same path loads the newly configured bytes. The name above, four Cyrillic
    // letters of 2 bytes each, a space and a 4-byte emoji, is 13 bytes of UTF-8, within the
    // 35-byte limit.
    files.addFile("C:\\setup.exe", read(dir / "setup.exe"));
    EXPECT_EQ(pack::Setup_ReadConfigRecords(files, "C:\\setup.exe", pack::Setup_InitRecordKey()).AppName,
              "\u041a\u0430\u0444\u0435 \U0001F600");
    // The first values are configured again so the file matches after, which the refused calls
    // below must then leave unchanged.
    ASSERT_EQ(run({"configure", path("setup.exe"), "Wonder App 2", "7340032"}), 0) << err.str();

    // The refused inputs are 36 ASCII bytes; 18 two-byte letters, also 36 bytes; a lone code page
    // 1252 byte 0xE9, which is not UTF-8; a size with a unit; and 2147483648, which is 2^31 and
    // one above the largest signed 32-bit value.
    const std::vector<std::string> refused[] = {
        {"configure", path("setup.exe"), std::string(36, 'n'), "1"},
        {"configure", path("setup.exe"), "\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414"
                                         "\u0414\u0414\u0414\u0414\u0414\u0414", "1"}, // 36 bytes
        {"configure", path("setup.exe"), "Caf\xE9", "1"},
        {"configure", path("setup.exe"), "App", "12kB"},
        {"configure", path("setup.exe"), "App", "2147483648"},
    };
    // Each refusal exits with 1, and the comparison after the loop shows that setup.exe kept its
    // bytes.
    for (const auto& args : refused) EXPECT_EQ(run(args), 1) << args[2] << " " << args[3];
    EXPECT_EQ(read(dir / "setup.exe"), after);
    write("plain.exe", "no records here");
    // configure needs records already present in the file to rewrite; a file without them is
    // refused with exit code 1.
    EXPECT_EQ(run({"configure", path("plain.exe"), "App", "1"}), 1);
    EXPECT_NE(err.str().find("holds no configuration records"), std::string::npos);
}

// Packs the tool writes say their texts are UTF-8; a pack without the mark
// (the setup in tests/fixtures/cp1252, made before texts became UTF-8) is
// read in code page 1252 and shown in UTF-8.
TEST_F(ToolFixture, PackTextsAreUtf8AndOldPacksAreReadInCodePage1252) {
    // The source file name is UTF-8, as are the Cyrillic target folder and the Chinese window
    // title in the list.
    write("files/caf\u00e9.txt", "menu");
    write("app.list", "file files/caf\u00e9.txt => %userdir%\\\u041c\u0435\u043d\u044e\\caf\u00e9.txt\n"
                      "close-window \u6587\u4ef6\n");
    ASSERT_EQ(run({"pack", path("app.list"), path("new.pak")}), 0) << err.str();
    ASSERT_EQ(run({"inspect", path("new.pak")}), 0) << err.str();
    EXPECT_NE(out.str().find(": 822 Utf8Mark text2 \"\" text3 \"\" text1 \"UTF-8\"\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(": 815 CloseWindow text2 \"\u6587\u4ef6\""), std::string::npos) << out.str();
    // The count of 2 records covers the file and the close-window line, not the mark; the 4 data
    // bytes are "menu".
    EXPECT_NE(out.str().find("2 records, 1 files, 4 data bytes\ntexts: UTF-8"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("checks: whole"), std::string::npos) << out.str();
    // The in-memory setup writes the file under the UTF-8 folder name, so the setup reads the
    // texts as UTF-8 too.
    EXPECT_EQ(extractInMemory(path("new.pak"))->m.files.fileText("C:\\App\\\u041c\u0435\u043d\u044e\\caf\u00e9.txt"),
              "menu");

    // The fixture is an older setup with records and a pack but no UTF-8 mark. inspect decodes its
    // texts as code page 1252 and prints them in UTF-8, as in Café Menü.
    const auto old = fixtures::fixtureBytes("cp1252/Setup.exe");
    write("old.exe", std::string(old.begin(), old.end()));
    ASSERT_EQ(run({"inspect", path("old.exe")}), 0) << err.str();
    EXPECT_NE(out.str().find("configuration: AppName \"Caf\u00e9 Men\u00fc\", RequiredSize 93"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(": 810 WriteFile text2 \"%userdir%\\\u00dcbersicht\\Stra\u00dfe.txt\""), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("texts: code page 1252, shown in UTF-8"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("checks: whole"), std::string::npos) << out.str();
    // extract writes the old pack's targets under UTF-8 file names, with %userdir% becoming the
    // userdir folder below the output directory.
    ASSERT_EQ(run({"extract", path("old.exe"), path("old")}), 0) << err.str();
    EXPECT_TRUE(fs::is_regular_file(dir / "old" / "userdir" / "\u00dcbersicht" / "Stra\u00dfe.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "old" / "userdir" / "Caf\u00e9 Men\u00fc.txt"));
}

// PackWriter builds the pack directly, with targets of every shape. extract maps each writable
// target below the output directory, skips the targets it cannot place, and carries out no other
// action, only reporting it.
TEST_F(ToolFixture, ExtractWritesFilesBelowTheDirectoryAndNothingElse) {
    pack::PackWriter w;
    w.writeFile("%userdir%\\bin\\app.exe", {'a', 'p', 'p'});
    w.writeFile("%currentdir%\\Install.dat", {'i'});
    w.writeFile("?\\user.txt", {'u'});
    w.writeFile("C:\\Windows\\x.dll", {'x'});
    w.writeFile("%userdir%\\..\\..\\..\\escape.txt", {'e'});
    w.writeFile("%userdir%\\sub\\", {'d'});
    w.runProgram("format c:");
    w.removeFile("C:\\boot.ini");
    {
        std::ofstream f(dir / "app.pak", std::ios::binary);
        f.write(reinterpret_cast<const char*>(w.bytes().data()), static_cast<std::streamsize>(w.bytes().size()));
    }
    const fs::path outDir = dir / "out";
    EXPECT_EQ(run({"extract", path("app.pak"), outDir.string()}), 1); // two records skipped
    // The mapping: %userdir% goes to userdir, %currentdir% to currentdir, a leading ? to userdir,
    // and a drive C: to a folder named C.
    EXPECT_EQ(read(outDir / "userdir" / "bin" / "app.exe"), "app");
    EXPECT_EQ(read(outDir / "currentdir" / "Install.dat"), "i");
    EXPECT_EQ(read(outDir / "userdir" / "user.txt"), "u");
    EXPECT_EQ(read(outDir / "C" / "Windows" / "x.dll"), "x");
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.txt"));
    EXPECT_NE(err.str().find("skipped \"%userdir%\\..\\..\\..\\escape.txt\""), std::string::npos);
    // Actions other than writing files are reported on standard output as not carried out; skipped
    // targets are reported on err.
    EXPECT_NE(out.str().find("not carried out: RunProgram \"format c:\""), std::string::npos);
    // The four files written are app.exe, Install.dat, user.txt and x.dll. The two skipped targets
    // are the one climbing out with .. and the one ending in a backslash, which names no file.
    EXPECT_NE(out.str().find("4 files written"), std::string::npos);

    // A link inside the output directory that leads out of it is not followed.
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "out2");
    fs::create_directory_symlink(dir / "elsewhere", dir / "out2" / "userdir");
    pack::PackWriter linked;
    linked.writeFile("%userdir%\\through.txt", {'t'});
    linked.writeFile("%userdir%\\deeper\\made.txt", {'m'});
    {
        std::ofstream f(dir / "linked.pak", std::ios::binary);
        f.write(reinterpret_cast<const char*>(linked.bytes().data()),
                static_cast<std::streamsize>(linked.bytes().size()));
    }
    // Neither record is written, so extract fails with 1.
    EXPECT_EQ(run({"extract", path("linked.pak"), path("out2")}), 1);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "through.txt"));
    // Not even the folder deeper is created through the link, so creating folders is held to the
    // same rule as writing files.
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "deeper"));
}

// An end record stops extraction in both the tool and the setup. inspect still lists the records
// after it, marks them as ignored, and tolerates a cut record there.
TEST_F(ToolFixture, ExtractStopsAtTheEndRecordLikeTheSetupAndInspectMarksWhatLiesBeyond) {
    pack::PackWriter w;
    w.writeFile("%userdir%\\before.txt", {'b'});
    w.endProgram();
    w.writeFile("%userdir%\\after.txt", {'a'});
    w.runProgram("after.exe");
    // A record cut off behind the end record is no damage the setup meets.
    w.raw(pack::PackRecord_Encode(810, "%userdir%\\cut.txt", "1").substr(0, 20));
    write("app.pak", std::string(w.bytes().begin(), w.bytes().end()));

    // extract succeeds even though the pack ends inside a record, because extraction stops at the
    // end record.
    ASSERT_EQ(run({"extract", path("app.pak"), path("out")}), 0) << err.str();
    EXPECT_EQ(read(dir / "out" / "userdir" / "before.txt"), "b");
    EXPECT_FALSE(fs::exists(dir / "out" / "userdir" / "after.txt"));
    EXPECT_NE(out.str().find("1 files written"), std::string::npos) << out.str();
    // after.exe is not even reported as not carried out.
    EXPECT_EQ(out.str().find("after.exe"), std::string::npos) << out.str();

    // The setup program writes the same.
    auto e = extractInMemory(path("app.pak"));
    EXPECT_EQ(e->m.files.fileText("C:\\App\\before.txt"), "b");
    EXPECT_FALSE(e->m.files.isFile("C:\\App\\after.txt"));

    ASSERT_EQ(run({"inspect", path("app.pak")}), 0) << err.str();
    const std::string listing = out.str();
    const char* marked = " (beyond the end record; the setup ignores it)\n";
    EXPECT_NE(listing.find("810 WriteFile text2 \"%userdir%\\before.txt\" text3 \"1\", 1 data bytes\n"),
              std::string::npos) << listing;
    EXPECT_NE(listing.find(": 812 EndProgram text2 \"\" text3 \"\"\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("810 WriteFile text2 \"%userdir%\\after.txt\" text3 \"1\", 1 data bytes" +
                           std::string(marked)),
              std::string::npos) << listing;
    EXPECT_NE(listing.find("811 RunProgram text2 \"after.exe\" text3 \"\"" + std::string(marked)), std::string::npos)
        << listing;
    // The counts cover only what lies up to the end record. The before.txt write and EndProgram
    // make 2 records, with 1 file of 1 byte. after.txt and after.exe are the 2 records beyond it,
    // and the cut record is counted in neither figure.
    EXPECT_NE(listing.find("2 records, 1 files, 1 data bytes\n2 records beyond the end record\n"), std::string::npos)
        << listing;
}

// Each damaged pack must make extract fail with 1 and leave no partial file. A file already
// written from an intact record before the damage stays written.
TEST_F(ToolFixture, ExtractOfADamagedPackFailsAndLeavesExistingFilesAsTheyWere) {
    pack::PackWriter w;
    w.writeFile("%userdir%\\a.txt", std::vector<std::uint8_t>(1000, 'n'));
    w.writeFile("%userdir%\\b.txt", {'b'});
    const std::string whole(w.bytes().begin(), w.bytes().end());
    // aData is where a.txt's 1000 data bytes begin. bRecord is where the record after them starts,
    // found by its leading '<'. The cuts below are made relative to these two offsets.
    const std::size_t aData = whole.find(std::string(1000, 'n'));
    const std::size_t bRecord = whole.find('<', aData + 1000);
    ASSERT_NE(bRecord, std::string::npos);

    // A 2 GB claim in a pack of a few hundred bytes.
    pack::PackWriter huge;
    // One WriteFile record claiming 2147483647 data bytes, followed by only 16.
    huge.record(810, "%userdir%\\a.txt", "2147483647");
    huge.raw("just a few bytes");
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"cut inside a file's data", whole.substr(0, aData + 500), "the pack ends inside its data"},
        {"cut inside a record", whole.substr(0, bRecord + 12), "it ends inside a record"},
        {"cut right after a record's '<'", whole.substr(0, bRecord + 1), "it ends inside a record"},
        {"a size beyond the bytes present", std::string(huge.bytes().begin(), huge.bytes().end()),
         "the pack ends inside its data"},
    };
    for (const auto& c : cases) {
        write("damaged.pak", c.bytes);
        // a.txt is reset before every case, so each case's outcome is judged from the same
        // starting file.
        write("out/userdir/a.txt", "existing a");
        EXPECT_EQ(run({"extract", path("damaged.pak"), path("out")}), 1) << c.name;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
        // The two cuts in b's record come after a.txt's data is complete, so a.txt has already
        // been replaced with the 1000 'n' bytes. The cut inside a's data and the oversized claim
        // leave the old "existing a".
        EXPECT_EQ(read(dir / "out" / "userdir" / "a.txt"), c.name == cases[1].name || c.name == cases[2].name
                                                                ? std::string(1000, 'n')
                                                                : "existing a")
            << c.name;
        // userdir must hold exactly one entry, a.txt: neither b.txt nor any temporary file
        // survives the failure.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out" / "userdir"), fs::directory_iterator()), 1)
            << c.name << ": no partial file is left";
    }
}

// The target already exists as a hard link to a file outside the output directory. extract
// replaces the link with a new file, so the shared file outside keeps its content.
TEST_F(ToolFixture, ExtractReplacesAHardLinkInsteadOfWritingThroughIt) {
    pack::PackWriter w;
    w.writeFile("%userdir%\\linked.txt", {'n', 'e', 'w'});
    write("app.pak", std::string(w.bytes().begin(), w.bytes().end()));
    write("outside.txt", "outside");
    fs::create_directories(dir / "out" / "userdir");
    fs::create_hard_link(dir / "outside.txt", dir / "out" / "userdir" / "linked.txt");
    EXPECT_EQ(run({"extract", path("app.pak"), path("out")}), 0) << err.str();
    EXPECT_EQ(read(dir / "out" / "userdir" / "linked.txt"), "new");
    EXPECT_EQ(read(dir / "outside.txt"), "outside");
}

} // namespace
