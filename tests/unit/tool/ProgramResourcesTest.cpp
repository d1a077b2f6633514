// The resource writer: resource trees read and written in the documented
// layout, version blocks byte by byte, icons, and whole program images
// rewritten with their headers, moved sections and checksum kept right.
#include "shared/base/LittleEndian.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tool/resources/PeResources.h"
#include "tool/resources/ProgramFace.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace resources;
using shared::loadLe16;
using shared::loadLe32;
using shared::storeLe32;
using tooltest::TestProgram;
using tooltest::TestProgramResources;
using tooltest::TestProgramLayout;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Makes a key from a name; id makes a numbered key.
ResourceKey named(std::u16string name) { return {true, 0, std::move(name)}; }
ResourceKey id(std::uint32_t n) { return ResourceKey::number(n); }

// Appends little-endian values and UTF-16 texts, for expected bytes.
struct Expect {
    // The expected bytes, built up by the calls below.
    Bytes b;
    Expect& u16(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    // Low half first, so the whole value is little-endian: 0x10002 becomes the bytes 02 00 01 00.
    Expect& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
    Expect& text(std::u16string_view t) { // with its terminating zero
        for (const char16_t c : t) u16(c);
        return u16(0);
    }
    // Pads the whole buffer, not just the last field, to a multiple of 4 bytes, so the offsets in
    // the tests count from the start of b.
    Expect& pad() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
};

// ------------------------------------------------------------- the tree

TEST(ResourceTree, IsWrittenInTheDocumentedLayout) {
    // Two resources given out of order: a manifest (24/1/0x409) and data
    // named "AB" of type 10 in the neutral language.
    ResourceList list;
    // The fields in order are type, name, language, code page and data. The code page goes into
    // the data entry, as 1252 does below.
    list.entries.push_back({id(24), id(1), id(0x409), 0, bytesOf("<x/>")});
    list.entries.push_back({id(10), named(u"AB"), id(0), 1252, {1, 2, 3}});
    const std::uint32_t base = 0x5000;
    // base is the address the tree will sit at in the program; each data entry holds base plus the
    // data's offset within the tree.
    const Bytes out = ResourceTree_Serialize(list, base);

    Expect e;
    // Root: no names, two ids; type 10 then 24, each leading to its table.
    e.u32(0).u32(0).u16(0).u16(0).u16(0).u16(2);
    // A set high bit in an entry's second word marks an offset to another directory rather than to
    // a data entry.
    e.u32(10).u32(0x80000000u | 32).u32(24).u32(0x80000000u | 56);
    // Type 10 (at 32): one named entry, its name at 160, its languages at 80.
    e.u32(0).u32(0).u16(0).u16(0).u16(1).u16(0);
    // A set high bit in the first word marks a name offset instead of an id. Each table here is 24
    // bytes, so type 24's table follows at 56 and the language tables at 80 and 104.
    e.u32(0x80000000u | 160).u32(0x80000000u | 80);
    // Type 24 (at 56): id 1, languages at 104.
    e.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1);
    e.u32(1).u32(0x80000000u | 104);
    // Languages of (10, "AB") at 80 and of (24, 1) at 104: data entries at 128 and 144.
    e.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u32(0).u32(128);
    e.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u32(0x409).u32(144);
    // Data entries: address, size, code page, 0.
    e.u32(base + 168).u32(3).u32(1252).u32(0);
    e.u32(base + 176).u32(4).u32(0).u32(0);
    // The name: its length, then its units; the data on 8-byte boundaries.
    e.u16(2).u16('A').u16('B').u16(0);
    e.b.insert(e.b.end(), {1, 2, 3, 0, 0, 0, 0, 0, '<', 'x', '/', '>'});
    EXPECT_EQ(out, e.b);

    // Parsing with the same base gives the entries back in tree order, with (10, "AB") first, so
    // they are compared crosswise with the list.
    const auto back = ResourceTree_Parse(out, base);
    ASSERT_TRUE(back.value) << back.error;
    ASSERT_EQ(back.value->entries.size(), 2u);
    EXPECT_EQ(back.value->entries[0], list.entries[1]);
    EXPECT_EQ(back.value->entries[1], list.entries[0]);
}

// The list is already in tree order, so the parsed list can equal it directly: named types before
// numbered ones, named entries before numbered ones within a type, ids ascending. Empty data and
// code page 1200 must survive the round trip as well.
TEST(ResourceTree, RoundTripKeepsEveryResource) {
    // Names at every level, several languages and names per type, empty data,
    // in tree order as the reader gives them back.
    ResourceList list;
    list.entries.push_back({named(u"PNG"), named(u"LOGO"), id(0), 0, Bytes(17, 0xAB)});
    list.entries.push_back({named(u"PNG"), id(7), named(u"X"), 0, {}});
    list.entries.push_back({id(3), id(1), id(0x407), 0, Bytes(1000, 1)});
    list.entries.push_back({id(3), id(1), id(0x409), 0, Bytes(999, 2)});
    list.entries.push_back({id(3), id(2), id(0x409), 0, Bytes(5, 3)});
    list.entries.push_back({id(16), id(1), id(0x409), 1200, Bytes(260, 4)});
    const Bytes first = ResourceTree_Serialize(list, 0x9000);
    const auto parsed = ResourceTree_Parse(first, 0x9000);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(*parsed.value, list);
    // Written again at another address: the same tree, only the data addresses differ.
    const Bytes moved = ResourceTree_Serialize(*parsed.value, 0x20000);
    // Equal sizes show that a new base changes only the address values, not the layout.
    EXPECT_EQ(moved.size(), first.size());
    EXPECT_EQ(ResourceTree_Parse(moved, 0x20000).value, list);
}

TEST(ResourceTree, DamagedTreesAreRefused) {
    ResourceList list;
    list.entries.push_back({id(24), id(1), id(0x409), 0, bytesOf("<x/>")});
    list.entries.push_back({id(10), named(u"AB"), id(0), 0, {1, 2, 3}});
    // In this tree, offset 16 is the root's first id and 20 its offset word. 48 is the "AB" name
    // offset and 52 its table offset; 76 is type 24's table offset. 100 is the (10, "AB") language
    // entry's offset and 124 the (24, 1) one's. 128 and 132 are the first data entry's address and
    // size, and 160 is the name's length.
    const Bytes good = ResourceTree_Serialize(list, 0x5000);
    // Offsets as IsWrittenInTheDocumentedLayout shows them.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    } cases[] = {
        {"cut inside the root", [](Bytes& b) { b.resize(20); }, "entries run past its end"},
        {"a type table outside", [](Bytes& b) { storeLe32(&b[20], 0x80000000u | 5000); }, "directory lies outside"},
        {"a loop back to the root", [](Bytes& b) { storeLe32(&b[52], 0x80000000u); }, "used twice"},
        {"a shared language table", [](Bytes& b) { storeLe32(&b[76], 0x80000000u | 80); }, "used twice"},
        {"a fourth level", [](Bytes& b) { storeLe32(&b[100], 0x80000000u | 32); }, "deeper than"},
        {"data at the type level", [](Bytes& b) { storeLe32(&b[20], 128); }, "data where a directory belongs"},
        {"a name outside", [](Bytes& b) { storeLe32(&b[48], 0x80000000u | 4000); }, "name lies outside"},
        {"a name too long", [](Bytes& b) { b[160] = 200; }, "name runs past"},
        {"data before the section", [](Bytes& b) { storeLe32(&b[128], 0x4000); }, "data lies outside"},
        {"data past its end", [](Bytes& b) { storeLe32(&b[132], 100); }, "data lies outside"},
        {"a name twice", [](Bytes& b) { storeLe32(&b[16], 24); }, "names an entry twice"},
        {"data entries shared", [](Bytes& b) { storeLe32(&b[124], 128); }, "data entry is used twice"},
        {"data blocks overlapping",
         [](Bytes& b) {
             // Both data entries are made to claim the same 100 bytes at the tree's base address,
             // which lie inside the tree, so the overlap is the only fault.
             for (const std::size_t entry : {128, 144}) {
                 storeLe32(&b[entry], 0x5000);
                 storeLe32(&b[entry + 4], 100);
             }
         },
         "overlap"},
    };
    for (const auto& c : cases) {
        Bytes damaged = good;
        c.damage(damaged);
        const auto parsed = ResourceTree_Parse(damaged, 0x5000);
        EXPECT_FALSE(parsed.value) << c.what;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
    }
}

// ------------------------------------------------------------- program images

struct Header {
    // The four words at offsets 8 to 20 of a 40-byte section header: virtual size, address, raw
    // size and raw file pointer.
    std::uint32_t virtualSize, address, rawSize, rawPointer;
};

Header section(const Bytes& b, int i) {
    const std::uint8_t* h = &b[TestProgramLayout::kSections + 40 * i];
    return {loadLe32(h + 8), loadLe32(h + 12), loadLe32(h + 16), loadLe32(h + 20)};
}
// A 32-bit field of the optional header. The tests use offset 8 for initialised data size, 36 for
// file alignment, 56 for image size and 64 for the checksum.
std::uint32_t optional(const Bytes& b, std::uint32_t offset) { return loadLe32(&b[TestProgramLayout::kOptional + offset]); }
// Field 0 is a data directory's address and field 1 its size. Directory 2 holds resources, 4 the
// signature and 5 relocations.
std::uint32_t directory(const Bytes& b, int d, int field) {
    return loadLe32(&b[TestProgramLayout::kDirectories + 8 * d + 4 * field]);
}

// The image checksum as the documentation describes it, written out plainly:
// the file as 16-bit words (the checksum field as zero) summed with the
// carries folded back, plus the file's length.
std::uint32_t referenceChecksum(Bytes b) {
    const std::size_t length = b.size();
    // The checksum field is zeroed in this copy so the stored value does not feed into its own
    // sum.
    storeLe32(&b[TestProgramLayout::kOptional + 64], 0);
    // The length was taken before the pad byte is added, so the last odd byte counts as a word of
    // its own while the added length stays the real one.
    if (b.size() % 2) b.push_back(0);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 2) {
        sum += loadLe16(&b[i]);
        // Folding example: 0xFFFF + 0x0003 = 0x10002 becomes 0x0002 + 1 = 0x0003.
        if (sum > 0xFFFF) sum = (sum & 0xFFFF) + 1;
    }
    return sum + static_cast<std::uint32_t>(length);
}

TEST(ProgramImage, GrownAndShrunkResourcesKeepTheImageValid) {
    const std::string body = "code " + std::string(5000, 'c');
    // The checks below read TestProgram's three sections as code, resources and relocations, in
    // that order.
    const Bytes program = bytesOf(TestProgram(body));
    ASSERT_EQ(PeResources_Read(program).value, TestProgramResources());

    // In one pass, 9000 bytes of new data grow the resource section; in the other, dropping the
    // last resource shrinks it.
    for (const std::size_t extra : {std::size_t(9000), std::size_t(0)}) {
        SCOPED_TRACE(extra);
        ResourceList list = TestProgramResources();
        if (extra) ResourceList_Put(list, {id(10), id(5), id(0), 0, Bytes(extra, 0x5A)});
        else list.entries.pop_back(); // smaller than before
        const auto rewritten = PeResources_Replace(program, list);
        ASSERT_TRUE(rewritten.value) << rewritten.error;
        const Bytes& out = *rewritten.value;
        // The expected section contents: the tree written at the resource section's unchanged
        // address.
        const Bytes rsrc = ResourceTree_Serialize(list, section(program, 1).address);

        // Code: same place, same bytes; resources: same address, new sizes.
        const Header text = section(out, 0), res = section(out, 1), rel = section(out, 2);
        EXPECT_TRUE(std::equal(program.begin() + text.rawPointer, program.begin() + text.rawPointer + text.rawSize,
                               out.begin() + text.rawPointer));
        EXPECT_EQ(text.address, section(program, 0).address);
        EXPECT_EQ(res.address, section(program, 1).address);
        EXPECT_EQ(res.rawPointer, section(program, 1).rawPointer);
        EXPECT_EQ(res.virtualSize, rsrc.size());
        // The raw size is the tree's size rounded up to the 0x200 file alignment.
        EXPECT_EQ(res.rawSize, tooltest::testAlign(static_cast<std::uint32_t>(rsrc.size()), 0x200));
        EXPECT_TRUE(std::equal(rsrc.begin(), rsrc.end(), out.begin() + res.rawPointer));
        EXPECT_EQ(directory(out, 2, 0), res.address);
        EXPECT_EQ(directory(out, 2, 1), rsrc.size());
        // The relocations moved behind them, whole, with their directory entry.
        EXPECT_EQ(rel.address, res.address + tooltest::testAlign(res.virtualSize, 0x1000));
        EXPECT_EQ(rel.rawPointer, res.rawPointer + res.rawSize);
        EXPECT_TRUE(std::equal(out.begin() + rel.rawPointer, out.begin() + rel.rawPointer + rel.rawSize,
                               program.begin() + section(program, 2).rawPointer));
        EXPECT_EQ(directory(out, 5, 0), rel.address);
        EXPECT_EQ(directory(out, 5, 1), 12u);
        EXPECT_EQ(out.size(), rel.rawPointer + rel.rawSize);
        // Image size, initialised data and checksum.
        EXPECT_EQ(optional(out, 56), rel.address + 0x1000);
        EXPECT_EQ(optional(out, 8), optional(program, 8) + res.rawSize - section(program, 1).rawSize);
        EXPECT_EQ(optional(out, 64), referenceChecksum(out));
        // Reading the rewritten program gives back the list that was put in.
        EXPECT_EQ(PeResources_Read(out).value, list);
    }
}

TEST(ProgramImage, ChecksumFollowsTheDocumentedSum) {
    Bytes program = bytesOf(TestProgram("x"));
    // TestProgram's stored checksum already follows the reference sum.
    EXPECT_EQ(optional(program, 64), referenceChecksum(program));
    program.push_back(0x7F); // an odd length counts its last byte as a word of its own
    // After a byte is appended, the checksum is computed again over the odd length.
    ASSERT_TRUE(PeChecksum_Update(program));
    EXPECT_EQ(optional(program, 64), referenceChecksum(program));
    Bytes notAProgram = bytesOf("MZ but nothing more");
    // A file without a full header cannot have its checksum updated, and the update reports false.
    EXPECT_FALSE(PeChecksum_Update(notAProgram));
}

// Each case spoils one field of a good test program, and PeResources_Replace must refuse it with
// the given words. 0x3C holds the PE header's position and kCoff + 2 the section count.
// kDirectories + 8 is the import directory's address, + 16 the resource directory's address, and +
// 32 and + 36 the signature directory. kSections + 80 is the third section's header.
TEST(ProgramImage, DamagedOrUnsuitableProgramsAreRefused) {
    const Bytes good = bytesOf(TestProgram("code"));
    using L = TestProgramLayout;
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    } cases[] = {
        {"no MZ", [](Bytes& b) { b[0] = 'X'; }, "no 'MZ' header"},
        {"cut before the PE header", [](Bytes& b) { b.resize(0x50); }, "no 'PE' header"},
        {"PE header outside", [](Bytes& b) { storeLe32(&b[0x3C], 0x7FFFFFF0); }, "no 'PE' header"},
        {"unknown optional header", [](Bytes& b) { b[L::kOptional] = 0x77; }, "unknown optional header"},
        {"too many sections", [](Bytes& b) { b[L::kCoff + 2] = 0xFF; b[L::kCoff + 3] = 0xFF; },
         "section table is cut short"},
        {"a section beyond the end", [](Bytes& b) { storeLe32(&b[L::kSections + 40 + 16], 0x100000); },
         "beyond the file's end"},
        {"odd alignment", [](Bytes& b) { storeLe32(&b[L::kOptional + 36], 0x300); }, "powers of two"},
        {"no resources", [](Bytes& b) { storeLe32(&b[L::kDirectories + 16], 0); }, "carries no resources"},
        {"resources inside a section", [](Bytes& b) { storeLe32(&b[L::kDirectories + 16], 0x2010); },
         "do not begin a section"},
        {"signed", [](Bytes& b) { storeLe32(&b[L::kDirectories + 32], 0x3000); storeLe32(&b[L::kDirectories + 36], 8); },
         "is signed"},
        {"a pack behind", [](Bytes& b) { b.push_back('P'); }, "bytes behind its image"},
        {"a used section after the resources", [](Bytes& b) { b[L::kSections + 80 + 39] = 0x40; },
         "followed by a section the program uses"},
        {"a directory behind the resources", [](Bytes& b) { storeLe32(&b[L::kDirectories + 8], 0x3000); },
         "data directory lies behind"},
    };
    for (const auto& c : cases) {
        Bytes damaged = good;
        c.damage(damaged);
        const auto result = PeResources_Replace(damaged, TestProgramResources());
        EXPECT_FALSE(result.value) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
    }
    Bytes damagedTree = good;
    // Offset 14 of the root directory at 0x600 is the low byte of its id count.
    damagedTree[0x600 + 14] = 0xFF; // 255 more types than the root holds
    EXPECT_EQ(PeResources_Read(damagedTree).error, "the resource section is damaged: a directory's entries run past its end");
}

// ------------------------------------------------------------- versions

TEST(Version, NumbersAreReadWithMissingPartsZero) {
    // Missing parts count as zero and each part must lie from 0 to 65535. The refused inputs cover
    // empty parts, a fifth part, 65536, letters, a sign and a leading space.
    EXPECT_EQ(Version_Parse("2"), (VersionNumber{2, 0, 0, 0}));
    EXPECT_EQ(Version_Parse("2.1"), (VersionNumber{2, 1, 0, 0}));
    EXPECT_EQ(Version_Parse("1.0.3"), (VersionNumber{1, 0, 3, 0}));
    EXPECT_EQ(Version_Parse("65535.0.0.65535"), (VersionNumber{65535, 0, 0, 65535}));
    for (const char* bad : {"", "1.", ".1", "1..2", "1.2.3.4.5", "65536", "1.0 beta", "v1", "-1", "1.2a", " 1"})
        EXPECT_FALSE(Version_Parse(bad)) << bad;
}

TEST(Version, BlockIsLaidOutAsDocumented) {
    const Bytes block = VersionInfo_Build({{1, 2, 3, 4}, {{"ProductName", "Ab\u00e9"}, {"LegalCopyright", ""}}});
    Expect e;
    // VS_VERSIONINFO: length, value length 52, binary; key; padding to 40.
    e.u16(260).u16(52).u16(0).text(u"VS_VERSION_INFO").pad();
    // VS_FIXEDFILEINFO: signature, structure version, file and product version,
    // flags mask and flags, Windows NT, an application, no date.
    e.u32(0xFEEF04BD).u32(0x10000).u32(0x10002).u32(0x30004).u32(0x10002).u32(0x30004);
    e.u32(0x3F).u32(0).u32(0x40004).u32(1).u32(0).u32(0).u32(0);
    // StringFileInfo (at 92) holding the table 040904B0 (at 128), one string (at 152).
    e.u16(100).u16(0).u16(1).text(u"StringFileInfo").pad();
    e.u16(64).u16(0).u16(1).text(u"040904B0").pad();
    // The string is 6 bytes of header plus 24 of key, padded to 32, then "Abé" and its zero, 8
    // more, for 40. Its value length counts 16-bit units including the zero, giving 4.
    e.u16(40).u16(4).u16(1).text(u"ProductName").pad().text(u"Ab\u00e9").pad();
    // VarFileInfo (at 192) with the translation: US English, Unicode.
    e.u16(68).u16(0).u16(1).text(u"VarFileInfo").pad();
    // Translation's value is binary, with type word 0: 4 bytes holding language 0x0409 and code
    // page 0x04B0.
    e.u16(36).u16(4).u16(0).text(u"Translation").pad().u16(0x0409).u16(0x04B0);
    EXPECT_EQ(block, e.b);
}

// ------------------------------------------------------------- icons

// An icon file: a 16x16 bitmap picture and a 32x32 PNG one.
Bytes iconFile() {
    // The directory header is reserved 0, type 1 for icons, and 2 pictures. Then comes one 16-byte
    // entry per picture: width, height, two zero bytes, planes, bits, size and file offset. The
    // pictures start at 6 + 2 × 16 = 38, with the 44-byte bitmap there and the 12-byte PNG at 38 +
    // 44 = 82.
    Expect e;
    e.u16(0).u16(1).u16(2);
    e.b.insert(e.b.end(), {16, 16, 0, 0});
    e.u16(1).u16(32).u32(44).u32(38);
    e.b.insert(e.b.end(), {32, 32, 0, 0});
    e.u16(1).u16(32).u32(12).u32(82);
    // The bitmap picture begins with its header size, 40, followed by 40 filler bytes.
    e.u32(40);
    e.b.resize(e.b.size() + 40, 0x11);
    e.b.insert(e.b.end(), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4});
    return e.b;
}

TEST(Icon, ReplacesTheFirstGroupAndOnlyItsPictures) {
    const auto icon = IconFile_Parse(iconFile());
    ASSERT_TRUE(icon.value) << icon.error;
    ASSERT_EQ(icon.value->images.size(), 2u);
    EXPECT_EQ(icon.value->images[1].data, (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4}));

    // Group 1 uses picture 1; group 2 uses picture 2, which stays.
    ResourceList list = TestProgramResources();
    // A second group: header words 0, 1 and 1 entry, then a 14-byte entry for a 48×48, 32-bit
    // picture of 8 bytes, whose last word is the picture's id, 2.
    Bytes second = {0, 0, 1, 0, 1, 0, 48, 48, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 2, 0};
    list.entries.insert(list.entries.begin() + 1, {id(3), id(2), id(0x409), 0, {40, 0, 0, 0, 9}});
    list.entries.push_back({id(14), id(2), id(0x409), 0, second});
    ProgramFace_SetIcon(list, *icon.value);

    std::vector<std::uint32_t> icons;
    for (const auto& r : list.entries)
        if (r.type == id(3)) icons.push_back(r.name.id);
    // Picture 1 is replaced by the first new picture. The PNG takes the next free id, 3, because 2
    // belongs to group 2.
    EXPECT_EQ(icons, (std::vector<std::uint32_t>{1, 2, 3}));
    const auto group = std::find_if(list.entries.begin(), list.entries.end(),
                                    [](const Resource& r) { return r.type == id(14); });
    ASSERT_NE(group, list.entries.end());
    EXPECT_EQ(group->name, id(1));
    EXPECT_EQ(group->language, id(0x409));
    // The group repeats the file's directory entries but ends each one with a 16-bit picture id in
    // place of the 32-bit file offset.
    Expect g;
    g.u16(0).u16(1).u16(2);
    g.b.insert(g.b.end(), {16, 16, 0, 0});
    g.u16(1).u16(32).u32(44).u16(1);
    g.b.insert(g.b.end(), {32, 32, 0, 0});
    g.u16(1).u16(32).u32(12).u16(3);
    EXPECT_EQ(group->data, g.b);
    EXPECT_EQ(list.entries[2].data, icon.value->images[1].data); // picture 3 is the PNG
    EXPECT_EQ(list.entries[1].data, (Bytes{40, 0, 0, 0, 9}));   // group 2's picture kept

    // A program without an icon gets group 1.
    ResourceList bare;
    // An empty list gets both pictures and then the group, three resources in all, with the group
    // last under name 1.
    ProgramFace_SetIcon(bare, *icon.value);
    ASSERT_EQ(bare.entries.size(), 3u);
    EXPECT_EQ(bare.entries[2].type, id(14));
    EXPECT_EQ(bare.entries[2].name, id(1));
}

// Offsets in iconFile: 2 is the type, 4 the count, 6 + 8 the first entry's size, 6 + 16 + 12 the
// second entry's offset, and 38 the first picture's first byte. With the PNG moved to 90, only 4
// of its 12 bytes fit in the 94-byte file. A first byte of 12 matches neither the 40-byte bitmap
// header nor the PNG signature.
TEST(Icon, DamagedIconFilesAreRefused) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    } cases[] = {
        {"a cursor file", [](Bytes& b) { b[2] = 2; }, "no icon header"},
        {"too short", [](Bytes& b) { b.resize(4); }, "no icon header"},
        {"no pictures", [](Bytes& b) { b[4] = 0; }, "holds no pictures"},
        {"directory cut", [](Bytes& b) { b.resize(30); }, "directory is cut short"},
        {"picture outside", [](Bytes& b) { storeLe32(&b[6 + 16 + 12], 90); }, "picture 2 lies outside"},
        {"empty picture", [](Bytes& b) { storeLe32(&b[6 + 8], 0); }, "picture 1 lies outside"},
        {"neither bitmap nor PNG", [](Bytes& b) { b[38] = 12; }, "neither a bitmap nor a PNG"},
    };
    for (const auto& c : cases) {
        Bytes damaged = iconFile();
        c.damage(damaged);
        const auto parsed = IconFile_Parse(damaged);
        EXPECT_FALSE(parsed.value) << c.what;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
    }
}

// ------------------------------------------------------------- elevation

TEST(Elevation, TheManifestsLevelIsRaised) {
    const std::string manifest = R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)";
    ResourceList list = TestProgramResources();
    // RequireAdministrator returns no value on success and a message otherwise; with no type 24
    // resource there is nothing to change.
    EXPECT_EQ(ProgramFace_RequireAdministrator(list), "the program carries no application manifest");
    list.entries.push_back({id(24), id(1), id(0x409), 0, bytesOf(manifest)});
    EXPECT_EQ(ProgramFace_RequireAdministrator(list), std::nullopt);
    EXPECT_EQ(list.entries.back().data,
              bytesOf(R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)"));
    // A second call fails, because after the first the manifest no longer holds level="asInvoker".
    EXPECT_EQ(ProgramFace_RequireAdministrator(list), "the program's manifest does not ask for level=\"asInvoker\"");
}

} // namespace
