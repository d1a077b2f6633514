#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"

#include <gtest/gtest.h>

namespace {

using pack::Record_Decode;
using pack::Record_Encode;
using pack::Record_Parse;

// A one-character key makes every stored digit pair easy to work out by hand.
const std::string kKeyA = "A"; // code 0x41

TEST(RecordScrambler, EncodesLowDigitFirstAndStoresOutOfRangeCharactersUnchanged) {
    struct Case {
        std::string plain;
        std::string key;
        std::string scrambled;
        std::string decoded; // a code below 32 may come back as another character
    };
    const Case cases[] = {
        {"", kKeyA, "", ""},
        // 'a' 0x61 ^ 0x41 = 0x20, in range: stored 0x20, low digit first.
        {"a", kKeyA, "02", "a"},
        // 163 = 0xA3: the XOR 0xE2 is out of range, stored as itself: "3A".
        {"\xA3", kKeyA, "3A", "\xA3"},
        // 0x05 ^ 0x41 = 0x44 -> "44"; 'A' ^ 'A' = 0, out of range -> 0x41 "14".
        {"\x05" "A", kKeyA, "4414", "DA"},
        // 0x0A ^ 0x01 = 0x0B is out of range: stored 0x0A, its digit then "0".
        {"\x0A", "\x01", "A0", "\x0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Record_Encode(c.plain, c.key), c.scrambled) << c.scrambled;
        EXPECT_EQ(Record_Decode(c.scrambled, c.key), c.decoded) << c.scrambled;
    }
}

TEST(RecordScrambler, KeyPositionWrapsToTheFirstCharacter) {
    const std::string key = "AB";
    // Third character uses key character 1 again.
    const std::string scrambled = Record_Encode("aaa", key);
    EXPECT_EQ(scrambled.substr(4, 2), Record_Encode("a", key));
    EXPECT_EQ(scrambled.substr(2, 2), Record_Encode("a", "B"));
    // Every call starts at the key's first character again.
    EXPECT_EQ(Record_Encode("a", key) + Record_Encode("a", key), Record_Encode("a", key) + "02");
}

TEST(RecordScrambler, RoundTripsEveryCodeFrom32To255WithBothKeys) {
    std::string all;
    for (int c = 32; c <= 255; ++c) all.push_back(static_cast<char>(c));
    for (const std::string key : {pack::stored::kSetupKey, pack::stored::kPackKey}) {
        // Several rotations so every text character meets many key characters.
        for (std::size_t shift = 0; shift < 7; ++shift) {
            const std::string text = all.substr(shift) + all.substr(0, shift);
            const std::string scrambled = Record_Encode(text, key);
            ASSERT_EQ(scrambled.size(), 2 * text.size());
            ASSERT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
            EXPECT_EQ(Record_Decode(scrambled, key), text);
            // Re-encoding decoded scrambled text gives it back unchanged.
            EXPECT_EQ(Record_Encode(Record_Decode(scrambled, key), key), scrambled);
        }
    }
}

TEST(RecordScrambler, DecodeIgnoresALoneLastDigitAndReadsBadPairsAsNumbers) {
    const std::string key = "0";
    EXPECT_EQ(Record_Decode("", key), "");
    EXPECT_EQ(Record_Decode("1", key), "");
    EXPECT_EQ(Record_Decode(Record_Encode("xy", key) + "7", key), "xy");
    // "G1": high digit 1, low digit G: the number stops at G -> 1, stored as is.
    EXPECT_EQ(Record_Decode("G1", ""), "\x01");
    // "1G": high digit G -> 0.
    EXPECT_EQ(Record_Decode("1G", ""), std::string(1, '\0'));
}

// ---------------------------------------------------------------- parser

struct ParserFixture : ::testing::Test {
    const std::string key = pack::stored::kPackKey;
    const std::string storedTag = pack::stored::kPackTag;
    std::string plainTag() const { return Record_Decode(storedTag, key); }

    std::string plainRecord(const std::string& code, const std::string& t1, const std::string& t2,
                            const std::string& t3) const {
        return "<'" + plainTag() + "'|" + code + "|" + t1 + "|" + t2 + "|" + t3 + ">";
    }
    std::string scrambledRecord(const std::string& code, const std::string& t1, const std::string& t2,
                                const std::string& t3) const {
        auto e = [&](const std::string& s) { return Record_Encode(s, key); };
        return "<'" + storedTag + "'|" + e(code) + "|" + e(t1) + "|" + e(t2) + "|" + e(t3) + ">";
    }
};

TEST_F(ParserFixture, PlainAndScrambledFormsGiveTheSameFields) {
    const auto plain = Record_Parse(plainRecord("810", "one", "C:\\dir\\f.txt", "1234"), storedTag, key);
    const auto scrambled = Record_Parse(scrambledRecord("810", "one", "C:\\dir\\f.txt", "1234"), storedTag, key);
    for (const auto* r : {&plain, &scrambled}) {
        EXPECT_EQ(r->Code, 810);
        EXPECT_EQ(r->Text1, "one");
        EXPECT_EQ(r->Text2, "C:\\dir\\f.txt");
        EXPECT_EQ(r->Text3, "1234");
    }
    EXPECT_FALSE(plain.Scrambled);
    EXPECT_TRUE(scrambled.Scrambled);
}

TEST_F(ParserFixture, SpacesAroundFieldsAreIgnoredInBothForms) {
    const auto e = [&](const std::string& s) { return Record_Encode(s, key); };
    const std::string scrambled =
        "< '" + storedTag + "'  |  " + e("811") + " | " + e("a") + " |" + e("b c") + "|  " + e("d") + "  >";
    const auto r = Record_Parse(scrambled, storedTag, key);
    EXPECT_EQ(r.Code, 811);
    EXPECT_EQ(r.Text2, "b c");
    EXPECT_EQ(r.Text3, "d");
    const auto p = Record_Parse("<  '" + plainTag() + "' | 812 |  x  | y y |  z | w  >", storedTag, key);
    EXPECT_EQ(p.Code, 812);
    EXPECT_EQ(p.Text1, "x");
    EXPECT_EQ(p.Text2, "y y");
    // Text3 runs to the last ">" and may hold "|".
    EXPECT_EQ(p.Text3, "z | w");
}

TEST_F(ParserFixture, InvalidRecordsYieldCodeZeroAndEmptyTexts) {
    const std::string tagged = "<'" + plainTag() + "'|";
    const std::string cases[] = {
        "",
        plainRecord("810", "a", "b", "c").substr(1),           // no "<"
        "<'NOT-THE-TAG-XX'|810|a|b|c>",                         // wrong tag
        "<'" + Record_Encode(plainTag(), pack::stored::kSetupKey) + "'|810|a|b|c>", // other key
        tagged + "810|a|b>",                                    // three "|"
        tagged + "810|a|b|c",                                   // no ">"
        tagged + "0|a|b|c>",                                    // code 0
        tagged + "abc|a|b|c>",                                  // no number
        tagged + "32768|a|b|c>",                                // beyond 16 bits
        tagged + "-32769|a|b|c>",
        tagged + "0.4|a|b|c>",                                  // rounds to 0
    };
    for (const auto& c : cases) {
        const auto r = Record_Parse(c, storedTag, key);
        EXPECT_EQ(r.Code, 0) << c;
        EXPECT_TRUE(r.Text1.empty() && r.Text2.empty() && r.Text3.empty()) << c;
    }
}

TEST_F(ParserFixture, CodeIsTheLeadingNumberRoundedHalfToEven) {
    const std::pair<std::string, int> cases[] = {
        {"810", 810}, {"810abc", 810}, {" 815 ", 815}, {"816.5", 816}, {"817.5", 818},
        {"-3", -3}, {"32767", 32767}, {"-32768", -32768}, {"8.1e2", 810},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(Record_Parse(scrambledRecord(text, "", "", ""), storedTag, key).Code, code) << text;
}

TEST(RecordNumbers, LeadingNumberAndRounding) {
    EXPECT_EQ(pack::Record_LeadingNumber("  12.5kg"), 12.5);
    EXPECT_EQ(pack::Record_LeadingNumber("-.5"), -0.5);
    EXPECT_EQ(pack::Record_LeadingNumber("3e"), 3.0);
    EXPECT_FALSE(pack::Record_LeadingNumber("x1"));
    EXPECT_FALSE(pack::Record_LeadingNumber("."));
    EXPECT_FALSE(pack::Record_LeadingNumber(""));
    EXPECT_EQ(pack::Record_RoundToInt32(2.5), 2);
    EXPECT_EQ(pack::Record_RoundToInt32(3.5), 4);
    EXPECT_EQ(pack::Record_RoundToInt32(-2.5), -2);
    EXPECT_EQ(pack::Record_RoundToInt32(2147483647.0), 2147483647);
    EXPECT_FALSE(pack::Record_RoundToInt32(2147483648.0));
    EXPECT_FALSE(pack::Record_RoundToInt32(1e300));
}

// ---------------------------------------------------------------- stored texts

TEST(StoredTexts, HaveTheFormsAndLengthsThatPacksAndProgramsAgreeOn) {
    const std::string setupKey = pack::stored::kSetupKey, packKey = pack::stored::kPackKey;
    EXPECT_EQ(setupKey.size(), 256u);
    EXPECT_EQ(packKey.size(), 118u);
    for (const auto& k : {setupKey, packKey})
        EXPECT_EQ(k.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    struct Stored {
        const char* scrambled;
        const std::string& key;
        std::size_t plainLength;
    };
    const Stored all[] = {
        {pack::stored::kConfigTag, setupKey, 14},       {pack::stored::kPackTag, packKey, 14},
        {pack::stored::kPackStartMarker, packKey, 76},  {pack::stored::kAccessPromptText, packKey, 21},
        {pack::stored::kAccessCodeDefault, packKey, 19}, {pack::stored::kExtractorTitle, packKey, 17},
        {pack::stored::kDirectoryPromptText, packKey, 24}, {pack::stored::kWinDirName, packKey, 9},
        {pack::stored::kWinSubDirName, packKey, 12},    {pack::stored::kExtractorDirName, packKey, 13},
        {pack::stored::kRootDirName, packKey, 10},      {pack::stored::kTargetDirName, packKey, 10},
        {pack::stored::kWinSubFolder, packKey, 7},
    };
    for (const auto& s : all) {
        const std::string scrambled = s.scrambled;
        EXPECT_EQ(scrambled.size(), 2 * s.plainLength) << scrambled;
        const std::string plain = Record_Decode(scrambled, s.key);
        // Held exactly as the scrambler writes it (the tag comparison needs this).
        EXPECT_EQ(Record_Encode(plain, s.key), scrambled) << plain;
        for (char c : plain) EXPECT_GE(static_cast<unsigned char>(c), 32u) << plain;
    }
    EXPECT_GE(static_cast<unsigned char>(pack::stored::kRecordFiller), 128u);
}

} // namespace
