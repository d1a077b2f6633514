// Small but complete 64-bit Windows program images for the tool's tests:
// headers, a code section with the given bytes, a resource section and the
// base relocations behind it, laid out as the mingw linker lays out the
// shipped programs.
#pragma once

#include "shared/base/LittleEndian.h"
#include "tool/resources/PeResources.h"

#include <cstdint>
#include <string>

namespace tooltest {

// Offsets in the image: the PE signature at 0x40, the 20-byte COFF header after its 4 bytes, the
// data directories 112 bytes into the PE32+ optional header, and the section table 240 bytes in,
// which matches the optional-header size written below.
struct TestProgramLayout {
    static constexpr std::uint32_t kPe = 0x40;
    static constexpr std::uint32_t kCoff = kPe + 4;
    static constexpr std::uint32_t kOptional = kCoff + 20;
    static constexpr std::uint32_t kDirectories = kOptional + 112;
    static constexpr std::uint32_t kSections = kOptional + 240;
    static constexpr std::uint32_t kFileAlignment = 0x200, kSectionAlignment = 0x1000;
};

// Rounds v up to a multiple of a, e.g. testAlign(0x201, 0x200) = 0x400 and testAlign(0x200, 0x200)
// = 0x200; a must not be zero.
inline std::uint32_t testAlign(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// The resources a program starts with: one string table entry and an icon.
inline resources::ResourceList TestProgramResources() {
    using resources::ResourceKey;
    resources::ResourceList list;
    const resources::Bytes icon = {40, 0, 0, 0, 1, 1, 1, 1};
    resources::Bytes group = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 1, 0};
    list.entries.push_back({ResourceKey::number(3), ResourceKey::number(1), ResourceKey::number(0x409), 0, icon});
    list.entries.push_back({ResourceKey::number(6), ResourceKey::number(1), ResourceKey::number(0x409), 0,
                            resources::Bytes(32, 0)});
    list.entries.push_back({ResourceKey::number(14), ResourceKey::number(1), ResourceKey::number(0x409), 0, group});
    return list;
}

// The image: .text holding `body`, .rsrc with `list`, .reloc (one block)
// when `relocations`.
inline std::string TestProgram(const std::string& body,
                               const resources::ResourceList& list = TestProgramResources(),
                               bool relocations = true) {
    using L = TestProgramLayout;
    using shared::storeLe32;
    const auto le16 = shared::storeLe16;
    // .reloc is the third section only when relocations is set, so the COFF section count is 3 or
    // 2.
    const std::uint32_t sections = relocations ? 3 : 2;
    // The headers take one 0x400 block: the section table ends at 0x148 + 3 * 40 = 0x1C0, well
    // inside it.
    const std::uint32_t headers = 0x400;
    struct Part {
        const char* name;
        std::string bytes;
        std::uint32_t characteristics;
    };
    const std::uint32_t textAddress = L::kSectionAlignment;
    // Must equal the address the loop below gives .rsrc: both are 0x1000 plus the code size
    // rounded up to 0x1000, e.g. 0x2000 for a 100-byte body.
    const std::uint32_t rsrcAddress = textAddress + testAlign(static_cast<std::uint32_t>(body.size()), L::kSectionAlignment);
    const auto rsrc = resources::ResourceTree_Serialize(list, rsrcAddress);
    // A relocation block for the page of the code: one 64-bit address, one padding entry.
    std::string reloc(12, '\0');
    storeLe32(reinterpret_cast<std::uint8_t*>(reloc.data()), textAddress);
    // The block size counts its 8-byte header and two 2-byte entries, which makes 12.
    storeLe32(reinterpret_cast<std::uint8_t*>(reloc.data()) + 4, 12);
    // Type 10 in the top four bits marks a 64-bit address at offset 0 of the page; the last two
    // bytes stay zero as the padding entry.
    le16(reinterpret_cast<std::uint8_t*>(reloc.data()) + 8, 0xA000);
    std::vector<Part> parts = {{".text", body, 0x60000020},
                               {".rsrc", std::string(rsrc.begin(), rsrc.end()), 0x40000040}};
    if (relocations) parts.push_back({".reloc", reloc, 0x42000040});

    std::string image(headers, '\0');
    auto at = [&](std::uint32_t offset) { return reinterpret_cast<std::uint8_t*>(image.data()) + offset; };
    image[0] = 'M';
    image[1] = 'Z';
    // Offset 0x3C tells where the PE signature starts.
    storeLe32(at(0x3C), L::kPe);
    image.replace(L::kPe, 4, std::string("PE\0\0", 4));
    le16(at(L::kCoff), 0x8664);
    le16(at(L::kCoff + 2), static_cast<std::uint16_t>(sections));
    le16(at(L::kCoff + 16), 240);
    le16(at(L::kCoff + 18), 0x22);
    le16(at(L::kOptional), 0x20B);
    storeLe32(at(L::kOptional + 16), textAddress); // entry point
    storeLe32(at(L::kOptional + 32), L::kSectionAlignment);
    storeLe32(at(L::kOptional + 36), L::kFileAlignment);
    le16(at(L::kOptional + 40), 6); // system version
    storeLe32(at(L::kOptional + 60), headers);
    le16(at(L::kOptional + 68), 2); // a windowed program
    storeLe32(at(L::kOptional + 108), 16);

    std::uint32_t address = textAddress, initialised = 0;
    for (std::uint32_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        const std::uint32_t raw = testAlign(static_cast<std::uint32_t>(p.bytes.size()), L::kFileAlignment);
        std::uint8_t* h = at(L::kSections + 40 * i);
        std::copy(p.name, p.name + std::char_traits<char>::length(p.name), h);
        storeLe32(h + 8, static_cast<std::uint32_t>(p.bytes.size()));
        storeLe32(h + 12, address);
        storeLe32(h + 16, raw);
        // Raw data begins at the image's current end, so the first section sits at 0x400, right
        // after the headers.
        storeLe32(h + 20, static_cast<std::uint32_t>(image.size()));
        storeLe32(h + 36, p.characteristics);
        // Directory entries depend on the parts' order: the second part is .rsrc (directory 2) and
        // the third is .reloc (directory 5).
        if (i == 1) {
            storeLe32(at(L::kDirectories + 8 * 2), address);
            storeLe32(at(L::kDirectories + 8 * 2 + 4), static_cast<std::uint32_t>(p.bytes.size()));
        }
        if (i == 2) {
            storeLe32(at(L::kDirectories + 8 * 5), address);
            storeLe32(at(L::kDirectories + 8 * 5 + 4), static_cast<std::uint32_t>(p.bytes.size()));
        }
        // Only sections flagged 0x40 (initialised data), here .rsrc and .reloc, count toward the
        // initialised-data size; .text carries 0x20 instead.
        if (p.characteristics & 0x40) initialised += raw;
        image += p.bytes;
        image.resize(image.size() + (raw - p.bytes.size()), '\0');
        // After the loop, address is the end of the last section rounded up to 0x1000, which
        // becomes the image size.
        address += testAlign(static_cast<std::uint32_t>(p.bytes.size()), L::kSectionAlignment);
    }
    storeLe32(at(L::kOptional + 4), testAlign(static_cast<std::uint32_t>(body.size()), L::kFileAlignment));
    storeLe32(at(L::kOptional + 8), initialised);
    storeLe32(at(L::kOptional + 56), address);
    resources::Bytes bytes(image.begin(), image.end());
    // The checksum comes last, so no field written afterwards changes the bytes it covers.
    resources::PeChecksum_Update(bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace tooltest
