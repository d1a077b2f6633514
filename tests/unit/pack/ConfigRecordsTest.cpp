#include "client/pack/ConfigRecords.h"
#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using pack::ConfigRecord_Build;
using pack::Record_ReadConfigValue;
namespace stored = pack::stored;

// A configuration record with any code and raw (unpadded) Text3.
std::string configRecord(const std::string& code, const std::string& text3) {
    const std::string key = stored::kSetupKey;
    return "<'" + std::string(stored::kConfigTag) + "'|" + pack::Record_Encode(code, key) + "|" +
           pack::Record_Encode("CONFIG-NAME", key) + "||" + pack::Record_Encode(text3, key) + ">";
}

TEST(ConfigRecords, BuiltRecordsHaveTheFixedLengthAndReadBack) {
    const std::string d17 = [] {
        std::string s;
        for (int i = 0; i < 17; ++i) s += "\u0414";
        return s;
    }();
    for (const std::string& value : std::vector<std::string>{"", "My App", "12345678", std::string(35, 'x'),
                                                             "Caf\u00e9 \u00a3", d17 + "x", "\U0001F600"}) {
        const auto r = ConfigRecord_Build(pack::kAppNameRecordText1, value);
        ASSERT_TRUE(r) << value;
        EXPECT_EQ(r->size(), 204u);
        EXPECT_EQ(Record_ReadConfigValue(*r), value);
    }
    // Values that could not come back unchanged are refused.
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, std::string(36, 'x')));
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, "tab\there"));
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, std::string("x") + stored::kRecordFiller));
    // The name is UTF-8, at most 35 bytes of it.
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, d17 + "\u0414"));
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, "Caf\xE9"));
    EXPECT_FALSE(ConfigRecord_Build(pack::kAppNameRecordText1, "\xED\xA0\x80"));
}

// The name record's Text1 says how its name is stored: a record written
// before names became UTF-8 holds code page 1252.
TEST(ConfigRecords, TheNameIsReadInUtf8WhateverFormTheRecordHasIt) {
    const std::string key = stored::kSetupKey;
    const std::string size = *ConfigRecord_Build(pack::kRequiredSizeRecordText1, "1");
    // A name record with any Text1 and value, as a tool may have written it.
    auto nameRecord = [&](const std::string& text1, const std::string& value) {
        const std::string filler(pack::kConfigValueLength, stored::kRecordFiller);
        return "<'" + std::string(stored::kConfigTag) + "'|" + pack::Record_Encode("890", key) + "|" +
               pack::Record_Encode(text1, key) + "|" + pack::Record_Encode(filler, key) + "|" +
               pack::Record_Encode(value + filler.substr(value.size()), key) + ">";
    };
    struct Case {
        const char* name;
        std::string record;
        std::string appName;
    };
    const Case cases[] = {
        {"UTF-8", nameRecord(pack::kAppNameRecordText1, "Caf\u00e9 \u0414"), "Caf\u00e9 \u0414"},
        {"code page 1252", nameRecord(pack::kAppNameRecordText1CodePage1252, "Caf\xE9 Men\xFC"), "Caf\u00e9 Men\u00fc"},
        {"code page 1252, 80..9F", nameRecord(pack::kAppNameRecordText1CodePage1252, "\x80\x99"), "\u20ac\u2122"},
        {"said UTF-8 but is not", nameRecord(pack::kAppNameRecordText1, "Caf\xE9"), ""},
        {"built by the tool", *ConfigRecord_Build(pack::kAppNameRecordText1, "\u6587\u4EF6"), "\u6587\u4EF6"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.record.size(), pack::kConfigRecordLength) << c.name;
        EXPECT_EQ(pack::Setup_DecodeConfigRecords(c.record, size, key).AppName, c.appName) << c.name;
    }
}

TEST(ConfigRecords, ReaderRules) {
    const std::string filler35(35, stored::kRecordFiller);
    // Only code 890 gives a value.
    EXPECT_EQ(Record_ReadConfigValue(configRecord("891", "Name")), "");
    EXPECT_EQ(Record_ReadConfigValue(configRecord("890", "Name")), "Name");
    // All filler: empty; no filler: returned whole; only the trailing run goes.
    EXPECT_EQ(Record_ReadConfigValue(configRecord("890", filler35)), "");
    EXPECT_EQ(Record_ReadConfigValue(configRecord("890", "A" + std::string(1, stored::kRecordFiller) + "B" +
                                                             filler35.substr(3))),
              "A" + std::string(1, stored::kRecordFiller) + "B");
    // NULs between the characters (a record stored as 16-bit characters).
    std::string wide;
    for (char c : configRecord("890", "Name")) { wide.push_back(c); wide.push_back('\0'); }
    EXPECT_EQ(Record_ReadConfigValue(wide), "Name");
    // A plain-form configuration record is read too.
    const std::string plainTag = pack::Record_Decode(stored::kConfigTag, stored::kSetupKey);
    EXPECT_EQ(Record_ReadConfigValue("<'" + plainTag + "'|890|x|y|Plain>"), "Plain");
    // Wrong key: nothing.
    EXPECT_EQ(Record_ReadConfigValue(configRecord("890", "Name"), stored::kConfigTag, stored::kPackKey), "");
}

TEST(ConfigRecords, CompiledInRecordsGiveAnEmptyNameAndSizeZero) {
    const std::string embedded = pack::ConfigRecords_Embedded();
    ASSERT_EQ(embedded.size(), 408u);
    EXPECT_EQ(embedded.substr(0, 204), *ConfigRecord_Build(pack::kAppNameRecordText1, ""));
    EXPECT_EQ(embedded.substr(204), *ConfigRecord_Build(pack::kRequiredSizeRecordText1, "0"));
}

TEST(ConfigRecords, SizeIsTheLeadingNumberRoundedOrZero) {
    const std::string key = stored::kSetupKey;
    const std::string name = *ConfigRecord_Build(pack::kAppNameRecordText1, "App");
    const std::pair<std::string, std::int32_t> cases[] = {
        {"1048576", 1048576}, {"2.5", 2}, {"3.5", 4}, {"12 MB", 12}, {"none", 0}, {"", 0},
        {"2147483647", 2147483647}, {"99999999999", 0},
    };
    for (const auto& [text, size] : cases) {
        const auto v = pack::Setup_DecodeConfigRecords(name, *ConfigRecord_Build(pack::kRequiredSizeRecordText1, text), key);
        EXPECT_EQ(v.AppName, "App");
        EXPECT_EQ(v.RequiredSize, size) << text;
    }
}

struct ProgramFileFixture : ::testing::Test {
    fakes::MemoryMachine m;
    const std::string exe = "C:\\SETUP\\setupclient.exe";

    // A program file: image bytes, the two records at `at`, more image, an
    // appended tail (as a pack would be).
    void writeProgram(std::size_t at, const std::string& name, const std::string& size) {
        std::string bytes(at, 'M');
        bytes += *ConfigRecord_Build(pack::kAppNameRecordText1, name);
        bytes += *ConfigRecord_Build(pack::kRequiredSizeRecordText1, size);
        bytes += std::string(5000, 'Z');
        // A record of the same kind inside the appended data is never reached.
        bytes += *ConfigRecord_Build(pack::kAppNameRecordText1, "Wrong");
        m.files.addFile(exe, bytes);
    }
};

TEST_F(ProgramFileFixture, ReadsBothRecordsFromTheProgramFileWhereverTheyLie) {
    // Start of the file, mid-file, and straddling the reader's 1 MiB blocks.
    for (std::size_t at : {std::size_t{0}, std::size_t{70000}, std::size_t{(1u << 20) - 100},
                           std::size_t{(1u << 20) - 300}}) {
        writeProgram(at, "Wonder App", "734003");
        const auto v = pack::Setup_ReadConfigRecords(m.files, exe, pack::Setup_InitRecordKey());
        EXPECT_EQ(v.AppName, "Wonder App") << at;
        EXPECT_EQ(v.RequiredSize, 734003) << at;
    }
}

TEST_F(ProgramFileFixture, UnreadableFileFallsBackToTheLoadedImage) {
    const auto v = pack::Setup_ReadConfigRecords(m.files, "C:\\SETUP\\missing.exe", pack::Setup_InitRecordKey());
    EXPECT_EQ(v.AppName, "");
    EXPECT_EQ(v.RequiredSize, 0);
}

TEST_F(ProgramFileFixture, WithoutTheSecondRecordTheReaderHoldsNoMoreThanABlock) {
    // Only the first record, then 40 MB of program and pack.
    const std::string first = *ConfigRecord_Build(pack::kAppNameRecordText1, "Half");
    pack::ConfigRecordScanner scanner;
    std::vector<std::uint8_t> block(1 << 20, 'P');
    std::copy(first.begin(), first.end(), block.begin() + 1000);
    std::size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(scanner.feed(block));
        std::fill(block.begin(), block.end(), 'P');
        most = std::max(most, scanner.heldBytes());
    }
    EXPECT_EQ(scanner.first(), first);
    EXPECT_LE(most, block.size() + 2 * pack::kConfigRecordLength);

    std::string bytes(1000, 'M');
    bytes += first + std::string(3 << 20, 'Z');
    m.files.addFile(exe, bytes);
    const auto v = pack::Setup_ReadConfigRecords(m.files, exe, pack::Setup_InitRecordKey());
    EXPECT_EQ(v.AppName, ""); // the image's own records
}

TEST_F(ProgramFileFixture, FindLocatesTheRecordsForPatching) {
    writeProgram(123, "A", "1");
    const auto bytes = *m.files.fileBytes(exe);
    const auto at = pack::ConfigRecords_Find(bytes);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->appName, 123u);
    EXPECT_EQ(at->requiredSize, 123u + 204u);
    const std::vector<std::uint8_t> one(bytes.begin(), bytes.begin() + 123 + 204 + 10);
    EXPECT_FALSE(pack::ConfigRecords_Find(one));
}

} // namespace
