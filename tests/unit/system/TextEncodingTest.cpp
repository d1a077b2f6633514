// Text encodings, letter case and name rules as Windows has them
// (shared/base: TextEncoding.h, TextCase.h, WindowsNames.h).
#include "shared/base/TextCase.h"
#include "shared/base/TextEncoding.h"
#include "shared/base/WindowsNames.h"

#include <gtest/gtest.h>

namespace {

using namespace shared;

// Each case is checked three ways. isValidUtf8 accepts it, decodeUtf8 yields exactly its code
// points, and appending each code point with appendUtf8 rebuilds the original bytes, so decoding
// and encoding are tested as inverses.
TEST(Utf8, ValidTextsDecodeToTheirCodePoints) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string codePoints;
    };
    // Each length group holds the lowest and highest code point that length encodes, and the
    // three-byte group also holds U+D7FF and U+E000 on either side of the surrogate range, so an
    // off-by-one at any length boundary fails here.
    const Case cases[] = {
        {"empty", "", U""},
        {"ASCII", "A~\x7F", U"A~\x7F"},
        {"NUL", std::string("\0", 1), std::u32string(1, U'\0')},
        {"two bytes", "\xC2\x80\xC3\xA9\xDF\xBF", U"\u0080\u00E9\u07FF"},
        {"three bytes", "\xE0\xA0\x80\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", U"\u0800\u20AC\uD7FF\uE000\uFFFF"},
        {"four bytes", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", U"\U00010000\U0001F600\U0010FFFF"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE attaches the case name to any failure in this iteration, because the raw
        // byte strings would be hard to read in the output.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isValidUtf8(c.text));
        EXPECT_EQ(decodeUtf8(c.text), c.codePoints);
        std::string encoded;
        for (const char32_t cp : c.codePoints) appendUtf8(encoded, cp);
        EXPECT_EQ(encoded, c.text);
    }
}

// Every malformed input must be refused by all four functions that read UTF-8, not only by
// isValidUtf8. So each converter must validate on its own, and its result must test false.
TEST(Utf8, MalformedTextsAreRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"lone continuation byte", "a\x80"},
        {"a code page 1252 letter", "Caf\xE9"},
        {"lead without its continuation", "\xC3"},
        {"three-byte lead cut short", "\xE2\x82"},
        {"four-byte lead cut short", "\xF0\x9F\x98"},
        {"continuation replaced by ASCII", "\xC3("},
        {"overlong two bytes (C0, C1)", "\xC0\xAF"},
        {"overlong two bytes (C1)", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"bytes FE FF", "\xFE\xFF"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isValidUtf8(text));
        EXPECT_FALSE(decodeUtf8(text));
        EXPECT_FALSE(utf8ToUtf16(text));
        EXPECT_FALSE(utf8ToCp1252(text));
    }
}

// Conversion is checked in both directions: utf8ToUtf16 must give the exact UTF-16 units, and
// utf16ToUtf8 must restore the original bytes. Code points above U+FFFF become a high/low
// surrogate pair, e.g. U+1F600 becomes D83D DE00 in the "a pair" case.
TEST(Utf16, SurrogatePairsAndLoneSurrogates) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ASCII", "C:\\App", u"C:\\App"},
        {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBA", u"\u0414\u043E\u043A"},
        {"last of the plane", "\xEF\xBF\xBF", u"\uFFFF"},
        {"a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"first and last pair", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\xD800\xDC00\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
    // A name Windows may hold but UTF-8 cannot: a surrogate without its partner.
    for (const std::u16string& lone : {std::u16string(u"a\xD83D"), std::u16string(u"\xDE00" "a"),
                                       std::u16string(u"\xDE00\xD83D"), std::u16string(u"\xD83D" "a\xDE00")}) {
        // A surrogate unit without its partner in the right place has no UTF-8 form, so the
        // conversion must fail instead of emitting bytes. The cases are a high unit at the end, a
        // low unit at the start, a low unit before a high one, and a pair split by another
        // character.
        EXPECT_FALSE(utf16ToUtf8(lone));
    }
}

// All 256 byte values go to UTF-8 and back, including the bytes code page 1252 leaves undefined.
// Every byte must therefore map to valid UTF-8 and return unchanged.
TEST(CodePage1252, EveryByteConvertsAndComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8), all);

    // Each pair is code page 1252 bytes and the same text in UTF-8. The 0x80–0x9F range maps to
    // letters and punctuation such as the euro sign, while the undefined bytes in it pass through
    // as the control character of the same value.
    const std::pair<std::string, std::string> bytes[] = {
        {"Caf\xE9 Men\xFC", "Caf\u00E9 Men\u00FC"},
        {"\xDC" "bersicht\\Stra\xDF" "e", "\u00DCbersicht\\Stra\u00DFe"},
        {"\x80\x8A\x8C\x99\x9F", "\u20AC\u0160\u0152\u2122\u0178"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"}, // undefined: the control characters
        {"\xA0\xFF", "\u00A0\u00FF"},
        {"plain ASCII", "plain ASCII"},
        {"Caf\xE9 \xFF \xA0", "Caf\u00e9 \u00ff \u00a0"},
        {"\x80 \x93q\x94 \x99 \x9F", "\u20ac \u201cq\u201d \u2122 \u0178"},
    };
    // Both directions are checked for each pair, so a wrong table entry shows up even if only one
    // direction uses it.
    for (const auto& [old, text] : bytes) {
        EXPECT_EQ(cp1252ToUtf8(old), text);
        EXPECT_EQ(utf8ToCp1252(text), old);
    }
    // Code points with no 1252 byte must be refused. U+0080 is among them, because byte 0x80
    // already stands for the euro sign. The arrow after U+0153 shows that one unmappable character
    // fails the whole text.
    for (const char* outside : {"\u0080", "\u0414", "\u4E2D", "\U0001F600", "\u0153\u2192", "\u2192"})
        EXPECT_FALSE(utf8ToCp1252(outside)) << outside;
}

// utf8Shown passes valid UTF-8 through unchanged and writes each byte of an invalid sequence as \x
// and two upper-case hex digits. An encoded surrogate counts as invalid, so all three of its bytes
// are escaped.
TEST(Utf8Shown, BytesThatAreNoUtf8AreShownAsHex) {
    EXPECT_EQ(utf8Shown("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(utf8Shown("Caf\xE9.txt"), "Caf\\xE9.txt");
    EXPECT_EQ(utf8Shown("\xED\xA0\x80!"), "\\xED\\xA0\\x80!");
}

// Windows' upper-case table: one character to one, only in the Basic
// Multilingual Plane.
TEST(TextCase, UpperCasePartners) {
    // The mapping is one code point to one. A letter whose full capital is longer, like sharp s,
    // maps to itself. Several small forms can share one capital: both sigmas, dz and its
    // title-case form, and dotless i and long s, which map to ASCII. Anything outside the Basic
    // Multilingual Plane is kept as it is.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'a', U'A'},           {U'Z', U'Z'},           {U'1', U'1'},
        {U'\u00E4', U'\u00C4'}, {U'\u00FF', U'\u0178'}, {U'\u00E9', U'\u00C9'},
        {U'\u00DF', U'\u00DF'}, // sharp s upper-cases to "SS": no partner
        {U'\u0131', U'I'},      // dotless i
        {U'\u0130', U'\u0130'}, // capital I with dot stays
        {U'\u017F', U'S'},      // long s
        {U'\u00B5', U'\u039C'}, // micro sign
        {U'\u01C6', U'\u01C4'}, {U'\u01C5', U'\u01C4'}, // dz: small and title case
        {U'\u0434', U'\u0414'}, {U'\u0451', U'\u0401'}, // Cyrillic
        {U'\u03C3', U'\u03A3'}, {U'\u03C2', U'\u03A3'}, // Greek sigma, both forms
        {U'\u0561', U'\u0531'}, // Armenian
        {U'\u0101', U'\u0100'}, {U'\u017E', U'\u017D'}, // capitals and small letters alternate
        {U'\u2170', U'\u2160'}, {U'\u24D0', U'\u24B6'}, {U'\uFF41', U'\uFF21'}, // numerals, circled, full width
        {U'\u2C65', U'\u023A'}, // a partner in fewer bytes
        {U'\u4E2D', U'\u4E2D'}, {U'\u05D0', U'\u05D0'}, {U'\u0627', U'\u0627'}, // no letter case
        {U'\U00010428', U'\U00010428'}, // outside the plane: kept
    };
    // The code point is printed in hex on failure because most expected values are not ASCII.
    for (const auto& [c, upper] : cases) EXPECT_EQ(upperCodePoint(c), upper) << std::hex << static_cast<unsigned>(c);
}

// Each run covers count code points from first, with a stride of 2 when bit 0x80 of
// stepAndDistance is set and 1 otherwise. The last covered code point must lie below the next
// run's first, so runs are sorted and never overlap. E.g. a run at 0x0101 with count 3 and step 2
// ends at 0x0105, so the next run must start at 0x0106 or later.
TEST(TextCase, TheTableIsSortedAndUpperCasingTwiceChangesNothing) {
    for (std::size_t i = 1; i < std::size(kUpperCaseRuns); ++i) {
        const auto& before = kUpperCaseRuns[i - 1];
        const int step = before.stepAndDistance & 0x80 ? 2 : 1;
        EXPECT_LT(before.first + (before.count - 1) * step, kUpperCaseRuns[i].first) << i;
    }
    // Every non-surrogate code point of the plane is upper-cased twice, and the second call must
    // change nothing, so no entry may map to a character that has a partner of its own. ASSERT
    // stops at the first failure rather than flood the output.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (isSurrogate(c)) continue;
        const char32_t upper = upperCodePoint(c);
        ASSERT_EQ(upperCodePoint(upper), upper) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(TextCase, NamesCompareAsWindowsComparesThem) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"readme.TXT", "README.txt", true},
        {"\u00C4.txt", "\u00E4.txt", true},
        {"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442.txt", "\u0434\u043E\u043A\u0443\u043C\u0435\u043D\u0422.TXT", true},
        {"\u03A3\u03BF\u03C6\u03AF\u03B1", "\u03C3\u03BF\u03C6\u03AF\u03B1", true},
        {"stra\u00DFe", "STRASSE", false},
        {"\u0131", "i", true},
        {"\u0130", "i", false},
        {"\uFF21", "A", false},
        {"\U00010400", "\U00010428", false}, // Deseret: outside the plane
        {"Caf\xE9", "CAF\xC9", false},       // bytes that are no UTF-8 are not folded
        {"a", "a ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(toUpper(c.a) == toUpper(c.b), c.same) << c.a << " / " << c.b;
    }
    // Only the valid UTF-8 is upper-cased: the trailing byte that is no UTF-8 is copied unchanged,
    // and the rest of the text is still converted.
    EXPECT_EQ(toUpper("\u00E4bc\xE9"), "\u00C4BC\xE9");
}

// prefixIgnoringCase returns how many bytes of the text matched, not the prefix's length, because
// a character and its partner can differ in byte count. The two-byte dotless i matches the
// prefix's one-byte I, giving 11 for a 10-byte prefix. "Ix" against a two-byte dotless i gives 1.
// An empty prefix gives 0, a mismatch gives nullopt, and startsWithIgnoringCase is true just when
// a length exists.
TEST(TextCase, PrefixesAreMeasuredInTheText) {
    struct Case {
        std::string text, prefix;
        std::optional<std::size_t> length;
    };
    const Case cases[] = {
        {"%USERDIR%\\a.txt", "%userdir%\\", 10},
        {"%userd\u0131r%\\a.txt", "%USERDIR%\\", 11}, // the dotless i takes two bytes
        {"\u00C4\u00D6x", "\u00E4\u00F6", 4},
        {"Ix", "\u0131", 1},
        {"anything", "", 0},
        {"%userdir", "%userdir%\\", std::nullopt},
        {"%windir%\\x", "%userdir%\\", std::nullopt},
        {"\u00C4", "A", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefixIgnoringCase(c.text, c.prefix), c.length) << c.text << " / " << c.prefix;
        EXPECT_EQ(startsWithIgnoringCase(c.text, c.prefix), c.length.has_value());
    }
}

// checkWindowsName reports one fault, plus the offending code point for the two character faults;
// otherwise character stays 0. The accepted names mark each rule's edge: a leading blank, DEL and
// C1 controls pass, and CONSOLE, COM10 and NUL with a superscript one are no devices. Device names
// are refused in any case, with any extension, with a blank before the dot, and as COM or LPT with
// superscript digits.
TEST(WindowsNames, WhatWindowsRefusesInANameAndNothingElse) {
    struct Case {
        std::string name;
        NameFault fault;
        char32_t character = 0;
    };
    const Case cases[] = {
        // any Unicode name
        {"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442.txt", NameFault::None},
        {"\u0395\u03B3\u03B3\u03C1\u03B1\u03C6\u03BF", NameFault::None},
        {"\u0130stanbul \u015Eubat.txt", NameFault::None},
        {"\u05DE\u05E1\u05DE\u05DA \u0645\u0633\u062A\u0646\u062F", NameFault::None},
        {"\u6587\u4EF6 \u30D5\u30A1\u30A4\u30EB \uD30C\uC77C", NameFault::None},
        {"\U0001F600 smile.txt", NameFault::None},
        {".hidden", NameFault::None},
        {"a..b", NameFault::None},
        {" lead", NameFault::None},
        {"del\x7F", NameFault::None},
        {"c1 \xC2\x85", NameFault::None},
        {"CONSOLE.txt", NameFault::None},
        {"COM10", NameFault::None},
        {"NUL\u00B9", NameFault::None},
        // what Windows refuses
        {"", NameFault::Empty},
        {"Caf\xE9.txt", NameFault::NotUtf8},
        {"\xED\xA0\x80.txt", NameFault::NotUtf8},
        {".", NameFault::DotPart},
        {"..", NameFault::DotPart},
        {"CON", NameFault::Device},
        {"nul.txt", NameFault::Device},
        {"Com1.tar.gz", NameFault::Device},
        {"lpt9", NameFault::Device},
        {"COM\u00B9", NameFault::Device},
        {"lpt\u00B3.log", NameFault::Device},
        {"CON .txt", NameFault::Device},
        {"conin$", NameFault::Device},
        {"name.", NameFault::EndsWithDotOrBlank},
        {"name ", NameFault::EndsWithDotOrBlank},
        {"\u00E4 . ", NameFault::EndsWithDotOrBlank},
        {"tab\there", NameFault::ControlCharacter, U'\t'},
        {std::string("nul\0x", 5), NameFault::ControlCharacter, U'\0'},
        {"a\x1F", NameFault::ControlCharacter, U'\x1F'},
        {"a<b", NameFault::ForbiddenCharacter, U'<'},
        {"a>b", NameFault::ForbiddenCharacter, U'>'},
        {"C:b", NameFault::ForbiddenCharacter, U':'},
        {"a\"b", NameFault::ForbiddenCharacter, U'"'},
        {"a/b", NameFault::ForbiddenCharacter, U'/'},
        {"a\\b", NameFault::ForbiddenCharacter, U'\\'},
        {"a|b", NameFault::ForbiddenCharacter, U'|'},
        {"a?b", NameFault::ForbiddenCharacter, U'?'},
        {"\u00E4*", NameFault::ForbiddenCharacter, U'*'},
    };
    for (const auto& c : cases) {
        // utf8Shown keeps the trace readable for names that are not valid UTF-8.
        SCOPED_TRACE(utf8Shown(c.name));
        const NameCheck check = checkWindowsName(c.name);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.character, c.character);
    }
}

} // namespace
