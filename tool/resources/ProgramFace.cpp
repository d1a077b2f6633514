#include "tool/resources/ProgramFace.h"

#include "shared/base/LittleEndian.h"
#include "shared/base/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace resources {
namespace {

using shared::loadLe16;
using shared::loadLe32;

constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint16_t kUnicodeCodePage = 1200; // 0x04B0

void putLe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(Bytes& out, std::uint32_t v) {
    putLe16(out, static_cast<std::uint16_t>(v));
    putLe16(out, static_cast<std::uint16_t>(v >> 16));
}


// The icon ids an icon group names (nothing for a damaged group).
std::vector<std::uint32_t> groupIcons(const Bytes& group) {
    std::vector<std::uint32_t> ids;
    if (group.size() < 6) return ids;
    const std::size_t count = loadLe16(&group[4]);
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i)
        ids.push_back(loadLe16(&group[6 + 14 * i + 12]));
    return ids;
}

// ------------------------------------------------------------- version blocks

// One block of the version resource, written as it grows; its length field
// is set when it ends.
class Block {
public:
    Block(Bytes& out, std::string_view key, std::uint16_t valueLength, bool text) : out_(out), start_(out.size()) {
        putLe16(out_, 0);
        putLe16(out_, valueLength);
        putLe16(out_, text ? 1 : 0);
        for (const char c : key) putLe16(out_, static_cast<unsigned char>(c)); // keys are ASCII
        putLe16(out_, 0);
        align();
    }
    ~Block() { shared::storeLe16(&out_[start_], static_cast<std::uint16_t>(out_.size() - start_)); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // The next child or value starts on a 4-byte boundary.
    void align() {
        while (out_.size() % 4) out_.push_back(0);
    }

private:
    Bytes& out_;
    std::size_t start_;
};

} // namespace

Parsed<IconFile> IconFile_Parse(const Bytes& file) {
    auto fail = [](const std::string& what) { return Parsed<IconFile>{std::nullopt, "not an icon file: " + what}; };
    if (file.size() < 6 || loadLe16(&file[0]) != 0 || loadLe16(&file[2]) != 1) return fail("no icon header");
    const std::size_t count = loadLe16(&file[4]);
    if (count == 0) return fail("it holds no pictures");
    if (file.size() < 6 + 16 * count) return fail("its directory is cut short");
    IconFile icon;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &file[6 + 16 * i];
        const std::uint32_t size = loadLe32(e + 8), offset = loadLe32(e + 12);
        if (size == 0 || offset > file.size() || size > file.size() - offset)
            return fail("picture " + std::to_string(i + 1) + " lies outside the file");
        const std::uint8_t* p = &file[offset];
        static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        const bool png = size >= sizeof kPng && std::memcmp(p, kPng, sizeof kPng) == 0;
        const std::uint32_t header = size >= 4 ? loadLe32(p) : 0;
        const bool bitmap = (header == 40 || header == 108 || header == 124) && size >= header;
        if (!png && !bitmap) return fail("picture " + std::to_string(i + 1) + " is neither a bitmap nor a PNG image");
        icon.images.push_back({e[0], e[1], e[2], e[3], loadLe16(e + 4), loadLe16(e + 6), Bytes(p, p + size)});
    }
    return {std::move(icon), {}};
}

void ProgramFace_SetIcon(ResourceList& list, const IconFile& icon) {
    Resource group{ResourceKey::number(kTypeGroupIcon), ResourceKey::number(1), ResourceKey::number(kEnglishUs), 0, {}};
    const auto first = ResourceList_Find(list, kTypeGroupIcon);
    if (first != list.entries.end()) {
        group.name = first->name;
        group.language = first->language;
        group.codePage = first->codePage;
        list.entries.erase(first);
    }
    // Pictures still used by another group stay; the old group's others go.
    std::vector<std::uint32_t> used;
    for (const auto& r : list.entries)
        if (r.type == ResourceKey::number(kTypeGroupIcon))
            for (const auto id : groupIcons(r.data)) used.push_back(id);
    std::erase_if(list.entries, [&](const Resource& r) {
        return r.type == ResourceKey::number(kTypeIcon) &&
               (r.name.isName || std::find(used.begin(), used.end(), r.name.id) == used.end());
    });
    auto taken = [&](std::uint32_t id) {
        return std::any_of(list.entries.begin(), list.entries.end(), [&](const Resource& r) {
            return r.type == ResourceKey::number(kTypeIcon) && r.name == ResourceKey::number(id);
        });
    };

    Bytes& g = group.data;
    putLe16(g, 0);
    putLe16(g, 1);
    putLe16(g, static_cast<std::uint16_t>(icon.images.size()));
    std::uint32_t id = 1;
    for (const auto& image : icon.images) {
        while (taken(id)) ++id;
        g.push_back(image.width);
        g.push_back(image.height);
        g.push_back(image.colors);
        g.push_back(image.reserved);
        putLe16(g, image.planes);
        putLe16(g, image.bitCount);
        putLe32(g, static_cast<std::uint32_t>(image.data.size()));
        putLe16(g, static_cast<std::uint16_t>(id));
        ResourceList_Put(list, {ResourceKey::number(kTypeIcon), ResourceKey::number(id), group.language, 0, image.data});
    }
    ResourceList_Put(list, std::move(group));
}

std::optional<VersionNumber> Version_Parse(std::string_view text) {
    VersionNumber number{};
    std::size_t part = 0;
    std::size_t at = 0;
    while (true) {
        if (part == number.size()) return std::nullopt;
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            if (value > 0xFFFF) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        number[part++] = static_cast<std::uint16_t>(value);
        if (at == text.size()) return number;
        if (text[at++] != '.') return std::nullopt;
    }
}

Bytes VersionInfo_Build(const VersionFacts& facts) {
    Bytes out;
    {
        Block root(out, "VS_VERSION_INFO", 52, false);
        const std::uint32_t high = std::uint32_t(facts.number[0]) << 16 | facts.number[1];
        const std::uint32_t low = std::uint32_t(facts.number[2]) << 16 | facts.number[3];
        for (const std::uint32_t v : {0xFEEF04BDu, 0x00010000u, high, low, high, low,
                                      0x3Fu,         // the flags that are defined
                                      0u,            // none of them set
                                      0x00040004u,   // for 32- and 64-bit Windows
                                      1u, 0u,        // an application
                                      0u, 0u})       // no date
            putLe32(out, v);
        root.align();
        {
            Block info(out, "StringFileInfo", 0, true);
            Block table(out, "040904B0", 0, true);
            for (const auto& [key, value] : facts.strings) {
                if (value.empty()) continue;
                const std::u16string units = shared::utf8ToUtf16(value).value_or(u"");
                table.align();
                Block string(out, key, static_cast<std::uint16_t>(units.size() + 1), true);
                for (const char16_t unit : units) putLe16(out, unit);
                putLe16(out, 0);
            }
        }
        root.align();
        {
            Block info(out, "VarFileInfo", 0, true);
            Block translation(out, "Translation", 4, false);
            putLe16(out, kEnglishUs);
            putLe16(out, kUnicodeCodePage);
        }
    }
    return out;
}

void ProgramFace_SetVersion(ResourceList& list, const Bytes& block) {
    ResourceList_RemoveType(list, kTypeVersion);
    ResourceList_Put(list,
                     {ResourceKey::number(kTypeVersion), ResourceKey::number(1), ResourceKey::number(kEnglishUs), 0, block});
}

std::optional<std::string> ProgramFace_RequireAdministrator(ResourceList& list) {
    static constexpr std::string_view kAsInvoker = "level=\"asInvoker\"";
    static constexpr std::string_view kAdministrator = "level=\"requireAdministrator\"";
    bool found = false, changed = false;
    for (auto& r : list.entries) {
        if (r.type != ResourceKey::number(kTypeManifest)) continue;
        found = true;
        std::string text(r.data.begin(), r.data.end());
        const auto at = text.find(kAsInvoker);
        if (at == std::string::npos) continue;
        text.replace(at, kAsInvoker.size(), kAdministrator);
        r.data.assign(text.begin(), text.end());
        changed = true;
    }
    if (!found) return "the program carries no application manifest";
    if (!changed) return "the program's manifest does not ask for level=\"asInvoker\"";
    return std::nullopt;
}

} // namespace resources
