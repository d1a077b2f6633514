/*
 * Reads a Windows program's resources as a flat list and writes a changed list back into the
 * program. readLayout parses the MZ and PE headers, the section table and the symbol table into a
 * Layout, checking each offset it follows with within; resourceSection then picks the section the
 * resource directory starts. TreeReader walks that section's type, name and language directories
 * into a ResourceList, refusing reused directories or data entries, duplicate keys and anything
 * outside the section. ResourceTree_Serialize lays a list out as new section bytes, and
 * PeResources_Replace splices them into the image, moves the sections behind them and ends with
 * PeChecksum_Update. PeChecksumStream gives the same checksum for bytes fed in pieces.
 */
#include "tool/resources/PeResources.h"

#include "shared/base/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace resources {
namespace {

using shared::loadLe16;
using shared::loadLe32;
using shared::storeLe16;
using shared::storeLe32;

// In a directory entry's key field the high bit marks a name offset, in its target field a
// subdirectory offset; the other constants are section characteristic flags and the indices of the
// resource, certificate and base relocation data directories.
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kDiscardable = 0x02000000u;
constexpr std::uint32_t kInitializedData = 0x00000040u;
constexpr std::size_t kResourceDirectory = 2, kCertificateDirectory = 4, kRelocationDirectory = 5;

// Rounds up to a multiple: alignUp(1000, 512) = 1024; an alignment of 0 leaves the value as it is.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Compares the offset before subtracting, so a huge offset or length cannot wrap around: with 100
// bytes, offset 96 and length 8 fail because 8 > 100 − 96.
bool within(const Bytes& bytes, std::uint64_t offset, std::uint64_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// ------------------------------------------------------------- the tree

class TreeReader {
public:
    // Keeps a reference to the section bytes, which must outlive the reader; `rva` is the
    // section's address, used to turn data entries' addresses into section offsets.
    TreeReader(const Bytes& section, std::uint32_t rva) : s_(section), rva_(rva) {}

    Parsed<ResourceList> read() {
        ResourceList list;
        // `path` gathers the keys of the current walk, one per level, and each data entry copies
        // it into the list, so the list follows the entries' order in the file.
        Resource path;
        if (!directory(0, 0, path, list)) return {std::nullopt, error_};
        return {std::move(list), {}};
    }

private:
    // Returns false so that each check can end with return fail(...); only the last message is
    // kept.
    bool fail(const std::string& what) {
        error_ = "the resource section is damaged: " + what;
        return false;
    }

    bool key(std::uint32_t field, ResourceKey& out) {
        // Without the high bit the whole field is the numeric id. With it, the rest is the section
        // offset of a name: a 16-bit count of UTF-16 units followed by those units.
        if (!(field & kSubdirectory)) {
            out = ResourceKey::number(field);
            return true;
        }
        const std::uint32_t at = field & ~kSubdirectory;
        if (!within(s_, at, 2)) return fail("a name lies outside it");
        const std::uint32_t length = loadLe16(&s_[at]);
        // Widened to 64 bits so that an offset near 2^32 cannot wrap past the check.
        if (!within(s_, at + 2ull, 2ull * length)) return fail("a name runs past its end");
        out.isName = true;
        out.id = 0;
        out.name.resize(length);
        for (std::uint32_t i = 0; i < length; ++i) out.name[i] = static_cast<char16_t>(loadLe16(&s_[at + 2 + 2 * i]));
        return true;
    }

    bool directory(std::uint32_t at, int level, Resource& path, ResourceList& list) {
        if (!within(s_, at, 16)) return fail("a directory lies outside it");
        // Recording each directory offset stops a tree whose entries lead back to a directory from
        // being walked again, which would otherwise never end.
        if (!directories_.insert(at).second) return fail("a directory is used twice");
        // The header is 16 bytes; its last two 16-bit fields count named and numbered entries, and
        // the 8-byte entries follow it.
        const std::uint32_t count = std::uint32_t(loadLe16(&s_[at + 12])) + loadLe16(&s_[at + 14]);
        if (!within(s_, at + 16ull, 8ull * count)) return fail("a directory's entries run past its end");
        std::vector<ResourceKey> keys(count);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!key(loadLe32(&s_[at + 16 + 8 * i]), keys[i])) return false;
        // All keys are read and compared before any subdirectory is followed, so a duplicate key
        // in one directory is refused before its subtrees are read.
        std::vector<ResourceKey> sorted = keys;
        std::sort(sorted.begin(), sorted.end(), ResourceKey_Before);
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return fail("a directory names an entry twice");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = &s_[at + 16 + 8 * i];
            ResourceKey k = std::move(keys[i]);
            const std::uint32_t target = loadLe32(entry + 4);
            (level == 0 ? path.type : level == 1 ? path.name : path.language) = std::move(k);
            // The first two levels must lead to directories and the third to data entries, so each
            // resource has exactly a type, a name and a language.
            if (level < 2) {
                if (!(target & kSubdirectory)) return fail("data where a directory belongs");
                if (!directory(target & ~kSubdirectory, level + 1, path, list)) return false;
            } else {
                if (target & kSubdirectory) return fail("the tree is deeper than type, name and language");
                if (!data(target, path, list)) return false;
            }
        }
        return true;
    }

    bool data(std::uint32_t at, Resource& path, ResourceList& list) {
        // Data entries are 16 bytes: address, size, code page and a reserved field. The address
        // must fall inside this section: with section RVA 0x5000, address 0x5100 and size 0x20 are
        // read from section offset 0x100.
        if (!within(s_, at, 16)) return fail("a data entry lies outside it");
        if (!dataEntries_.insert(at).second) return fail("a data entry is used twice");
        const std::uint32_t rva = loadLe32(&s_[at]), size = loadLe32(&s_[at + 4]);
        if (rva < rva_ || !within(s_, std::uint64_t(rva) - rva_, size)) return fail("resource data lies outside it");
        // When the sizes add up to more than the section holds, some blocks must share bytes.
        dataBytes_ += size;
        if (dataBytes_ > s_.size()) return fail("its data blocks overlap");
        path.codePage = loadLe32(&s_[at + 8]);
        const auto begin = s_.begin() + (rva - rva_);
        path.data.assign(begin, begin + size);
        list.entries.push_back(path);
        return true;
    }

    const Bytes& s_;
    std::uint32_t rva_;
    // Offsets already visited, for the reuse checks; dataBytes_ is the running total of data
    // sizes.
    std::set<std::uint32_t> directories_, dataEntries_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

bool sameKey(const Resource& a, const Resource& b) {
    // Equal placement in the tree; code page and data are not compared.
    return a.type == b.type && a.name == b.name && a.language == b.language;
}

bool treeBefore(const Resource& a, const Resource& b) {
    // Orders by type, then name, then language, each by ResourceKey_Before; Serialize sorts with
    // it and Put inserts by it.
    if (!(a.type == b.type)) return ResourceKey_Before(a.type, b.type);
    if (!(a.name == b.name)) return ResourceKey_Before(a.name, b.name);
    return ResourceKey_Before(a.language, b.language);
}

// ------------------------------------------------------------- the image

struct Section {
    std::size_t header = 0; // offset of its section table entry
    std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0, characteristics = 0;

    std::uint64_t rawEnd() const { return std::uint64_t(rawPointer) + rawSize; }
    // The size a section takes in memory; a virtual size of 0 falls back to the raw size.
    std::uint32_t extent() const { return virtualSize ? virtualSize : rawSize; }
};

struct Layout {
    std::size_t coff = 0;     // the COFF file header, after "PE\0\0"
    std::size_t optional = 0; // the optional header
    std::uint32_t sectionAlignment = 0, fileAlignment = 0;
    std::size_t directories = 0;
    std::uint32_t directoryCount = 0;
    std::vector<Section> sections;
    std::uint32_t symbolTable = 0;
    std::uint64_t imageEnd = 0; // the end of the sections and the symbols

    // The CheckSum field sits 64 bytes into the optional header in both PE32 and PE32+.
    std::size_t checksum() const { return optional + 64; }
    // Indices past the directory count read as 0, the same as an absent directory.
    std::uint32_t directoryRva(const Bytes& b, std::size_t i) const {
        return i < directoryCount ? loadLe32(&b[directories + 8 * i]) : 0;
    }
    std::uint32_t directorySize(const Bytes& b, std::size_t i) const {
        return i < directoryCount ? loadLe32(&b[directories + 8 * i + 4]) : 0;
    }
};

Parsed<Layout> readLayout(const Bytes& b) {
    auto fail = [](const std::string& what) { return Parsed<Layout>{std::nullopt, "not a Windows program: " + what}; };
    if (!within(b, 0, 64) || b[0] != 'M' || b[1] != 'Z') return fail("no 'MZ' header");
    Layout l;
    // The PE header's offset sits at 0x3C, inside the 64 bytes checked above; 24 bytes cover the
    // signature and the 20-byte COFF header.
    const std::uint32_t pe = loadLe32(&b[0x3C]);
    if (!within(b, pe, 24) || std::memcmp(&b[pe], "PE\0\0", 4) != 0) return fail("no 'PE' header");
    l.coff = pe + 4;
    // COFF fields: section count at +2, symbol table offset at +8, symbol count at +12, optional
    // header size at +16.
    const std::uint32_t sectionCount = loadLe16(&b[l.coff + 2]);
    l.symbolTable = loadLe32(&b[l.coff + 8]);
    const std::uint32_t symbols = loadLe32(&b[l.coff + 12]);
    const std::uint32_t optionalSize = loadLe16(&b[l.coff + 16]);
    l.optional = l.coff + 20;
    if (!within(b, l.optional, optionalSize) || optionalSize < 2) return fail("its optional header is cut short");
    const std::uint16_t magic = loadLe16(&b[l.optional]);
    // 0x10B is PE32 and 0x20B PE32+; their fixed fields take 96 and 112 bytes before the data
    // directories.
    if (magic != 0x10B && magic != 0x20B) return fail("an unknown optional header");
    const std::size_t fixed = magic == 0x20B ? 112 : 96; // where the data directories begin
    if (optionalSize < fixed) return fail("its optional header is cut short");
    l.sectionAlignment = loadLe32(&b[l.optional + 32]);
    l.fileAlignment = loadLe32(&b[l.optional + 36]);
    // Both alignments must be powers of two, the file alignment nonzero and the section alignment
    // at least as large; PeResources_Replace rounds the new sizes to them.
    if (l.fileAlignment == 0 || l.sectionAlignment < l.fileAlignment || (l.fileAlignment & (l.fileAlignment - 1)) ||
        (l.sectionAlignment & (l.sectionAlignment - 1)))
        return fail("its alignments are not powers of two");
    l.directories = l.optional + fixed;
    // The directory count, stored in the four bytes just before the directories, is capped by the
    // room the optional header leaves: 224 − 96 = 128 bytes allow 16 directories.
    l.directoryCount = std::min<std::uint32_t>(loadLe32(&b[l.optional + fixed - 4]), (optionalSize - fixed) / 8);
    const std::size_t table = l.optional + optionalSize;
    // Section entries are 40 bytes: virtual size at +8, address at +12, raw size at +16, raw
    // pointer at +20, characteristics at +36.
    if (!within(b, table, 40ull * sectionCount)) return fail("its section table is cut short");
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = table + 40 * i;
        Section s;
        s.header = at;
        s.virtualSize = loadLe32(&b[at + 8]);
        s.virtualAddress = loadLe32(&b[at + 12]);
        s.rawSize = loadLe32(&b[at + 16]);
        s.rawPointer = loadLe32(&b[at + 20]);
        s.characteristics = loadLe32(&b[at + 36]);
        // Sections without raw bytes are not bounded by the file and do not extend imageEnd.
        if (s.rawSize != 0 && !within(b, s.rawPointer, s.rawSize)) return fail("a section lies beyond the file's end");
        if (s.rawSize != 0) l.imageEnd = std::max(l.imageEnd, s.rawEnd());
        l.sections.push_back(s);
    }
    if (l.symbolTable != 0) {
        // The string table follows the symbols; its first 4 bytes give its size.
        const std::uint64_t strings = std::uint64_t(l.symbolTable) + 18ull * symbols;
        if (!within(b, strings, 4) || !within(b, strings, loadLe32(&b[strings])))
            return fail("its symbol table lies beyond the file's end");
        l.imageEnd = std::max(l.imageEnd, strings + loadLe32(&b[strings]));
    }
    return {l, {}};
}

const Section* resourceSection(const Bytes& b, const Layout& l, std::string& error) {
    // The resource directory must begin exactly where a section with raw bytes begins; resources
    // in the middle of a section are refused.
    const std::uint32_t rva = l.directoryRva(b, kResourceDirectory);
    if (rva == 0) {
        error = "the program carries no resources";
        return nullptr;
    }
    for (const auto& s : l.sections)
        if (s.virtualAddress == rva && s.rawSize != 0) return &s;
    error = "the program's resources do not begin a section of their own";
    return nullptr;
}

Bytes sectionBytes(const Bytes& b, const Section& s) {
    // Raw padding beyond the virtual size is left out: raw size 0x400 with virtual size 0x2F0
    // gives 0x2F0 bytes.
    const std::uint32_t size = std::min(s.rawSize, s.extent());
    return Bytes(b.begin() + s.rawPointer, b.begin() + s.rawPointer + size);
}

} // namespace

bool ResourceKey_Before(const ResourceKey& a, const ResourceKey& b) {
    // Names come before numbers; names compare by UTF-16 unit and numbers by value, so a name
    // precedes id 3 and id 3 precedes id 14.
    if (a.isName != b.isName) return a.isName;
    return a.isName ? a.name < b.name : a.id < b.id;
}

Parsed<ResourceList> ResourceTree_Parse(const Bytes& section, std::uint32_t sectionRva) {
    return TreeReader(section, sectionRva).read();
}

Bytes ResourceTree_Serialize(const ResourceList& input, std::uint32_t sectionRva) {
    std::vector<Resource> entries = input.entries;
    // stable_sort keeps the input order of entries with equal keys.
    std::stable_sort(entries.begin(), entries.end(), treeBefore);

    // The tree's shape: the types, for each its names, for each its languages
    // (as index ranges into `entries`).
    struct Node {
        std::size_t first, last; // entries [first, last)
        std::vector<Node> children;
    };
    // Splits [first, last) into runs of equal keys; the entries are sorted, so each run is one
    // node: types 3, 3, 14 give nodes [0,2) and [2,3).
    auto group = [&](std::size_t first, std::size_t last, auto keyOf) {
        std::vector<Node> nodes;
        for (std::size_t i = first; i < last;) {
            std::size_t j = i + 1;
            while (j < last && keyOf(entries[j]) == keyOf(entries[i])) ++j;
            nodes.push_back({i, j, {}});
            i = j;
        }
        return nodes;
    };
    Node root{0, entries.size(), group(0, entries.size(), [](const Resource& r) { return r.type; })};
    for (auto& type : root.children) {
        type.children = group(type.first, type.last, [](const Resource& r) { return r.name; });
        for (auto& name : type.children)
            name.children = group(name.first, name.last, [](const Resource& r) { return r.language; });
    }

    // Sizes first: directories breadth first, then the data entries, the names, the data.
    std::size_t directoryBytes = 16 + 8 * root.children.size();
    for (const auto& type : root.children) {
        directoryBytes += 16 + 8 * type.children.size();
        for (const auto& name : type.children) directoryBytes += 16 + 8 * name.children.size();
    }
    const std::size_t dataEntries = directoryBytes;
    std::size_t namesAt = dataEntries + 16 * entries.size();
    std::size_t namesSize = 0;
    // A name takes its 16-bit count and two bytes per unit, a numeric key nothing; each directory
    // entry with a name gets its own copy.
    auto nameSize = [](const ResourceKey& k) { return k.isName ? 2 + 2 * k.name.size() : 0; };
    for (const auto& type : root.children) {
        namesSize += nameSize(entries[type.first].type);
        for (const auto& name : type.children) {
            namesSize += nameSize(entries[name.first].name);
            for (const auto& language : name.children) namesSize += nameSize(entries[language.first].language);
        }
    }
    std::size_t dataAt = alignUp(namesAt + namesSize, 8);
    std::size_t total = dataAt;
    // Sizing walks the entries in the same order and with the same rounding as the writing loop
    // below, so the written data ends at `total`.
    for (const auto& r : entries) total = alignUp(total, 8) + r.data.size();

    // The zero fill leaves each directory's characteristics, time stamp and version fields zero.
    Bytes out(total, 0);
    std::size_t nextDirectory = 0, nextName = namesAt, nextData = dataAt;
    auto writeKey = [&](std::uint8_t* entry, const ResourceKey& k) {
        if (!k.isName) {
            storeLe32(entry, k.id);
            return;
        }
        // The name's offset, with the high bit, goes into the key field; names are written in the
        // order the walk meets them.
        storeLe32(entry, kSubdirectory | static_cast<std::uint32_t>(nextName));
        storeLe16(&out[nextName], static_cast<std::uint16_t>(k.name.size()));
        for (std::size_t i = 0; i < k.name.size(); ++i) storeLe16(&out[nextName + 2 + 2 * i], k.name[i]);
        nextName += nameSize(k);
    };
    // Reserves the next directory and writes its named and numbered counts; because names sort
    // first, its first `named` entries are the named ones.
    auto table = [&](const std::vector<Node>& nodes, auto keyOf) {
        const std::size_t at = nextDirectory;
        std::uint16_t named = 0;
        for (const auto& n : nodes) named += keyOf(entries[n.first]).isName ? 1 : 0;
        storeLe16(&out[at + 12], named);
        storeLe16(&out[at + 14], static_cast<std::uint16_t>(nodes.size() - named));
        nextDirectory += 16 + 8 * nodes.size();
        return at;
    };
    auto typeKey = [](const Resource& r) -> const ResourceKey& { return r.type; };
    auto nameKey = [](const Resource& r) -> const ResourceKey& { return r.name; };
    auto languageKey = [](const Resource& r) -> const ResourceKey& { return r.language; };

    // Breadth first: each table's entries point at the tables laid out after it.
    const std::size_t rootAt = table(root.children, typeKey);
    std::vector<std::size_t> typeTables, nameTables;
    for (const auto& type : root.children) typeTables.push_back(table(type.children, nameKey));
    for (const auto& type : root.children)
        for (const auto& name : type.children) nameTables.push_back(table(name.children, languageKey));
    std::size_t nextType = 0, nextNameTable = 0, nextEntry = dataEntries;
    for (std::size_t t = 0; t < root.children.size(); ++t) {
        const Node& type = root.children[t];
        std::uint8_t* typeEntry = &out[rootAt + 16 + 8 * t];
        writeKey(typeEntry, entries[type.first].type);
        const std::size_t typeTable = typeTables[nextType++];
        // A subdirectory target is its offset with the high bit; a language entry's target, below,
        // is the plain offset of its data entry.
        storeLe32(typeEntry + 4, kSubdirectory | static_cast<std::uint32_t>(typeTable));
        for (std::size_t n = 0; n < type.children.size(); ++n) {
            const Node& name = type.children[n];
            std::uint8_t* nameEntry = &out[typeTable + 16 + 8 * n];
            writeKey(nameEntry, entries[name.first].name);
            const std::size_t nameTable = nameTables[nextNameTable++];
            storeLe32(nameEntry + 4, kSubdirectory | static_cast<std::uint32_t>(nameTable));
            for (std::size_t g = 0; g < name.children.size(); ++g) {
                const Resource& r = entries[name.children[g].first];
                std::uint8_t* languageEntry = &out[nameTable + 16 + 8 * g];
                writeKey(languageEntry, r.language);
                storeLe32(languageEntry + 4, static_cast<std::uint32_t>(nextEntry));
                nextData = alignUp(nextData, 8);
                // Data entries hold addresses, so the section's RVA is added to the block's
                // offset; the reserved field stays zero.
                storeLe32(&out[nextEntry], sectionRva + static_cast<std::uint32_t>(nextData));
                storeLe32(&out[nextEntry + 4], static_cast<std::uint32_t>(r.data.size()));
                storeLe32(&out[nextEntry + 8], r.codePage);
                std::copy(r.data.begin(), r.data.end(), out.begin() + static_cast<std::ptrdiff_t>(nextData));
                nextData += r.data.size();
                nextEntry += 16;
            }
        }
    }
    return out;
}

Parsed<ResourceList> PeResources_Read(const Bytes& program) {
    // The tree is read from the section's bytes with the section's own address, which its data
    // entries are relative to.
    const auto layout = readLayout(program);
    if (!layout.value) return {std::nullopt, layout.error};
    std::string error;
    const Section* rsrc = resourceSection(program, *layout.value, error);
    if (!rsrc) return {std::nullopt, error};
    return ResourceTree_Parse(sectionBytes(program, *rsrc), rsrc->virtualAddress);
}

// How the program stays a valid image. The resource section is written anew,
// in its old place and at its old address, and may grow or shrink. Only
// sections that nothing in the image addresses may come after it (the base
// relocations, which the loader finds through their data directory, and
// discardable debugging data); they move by whole section and file
// alignments, and their directory entry, the symbol table's file position,
// the image size, the size of initialised data and the resource directory's
// size follow. Code and data before the resources keep their addresses, so
// nothing inside them changes. A signature or any bytes behind the image
// (a pack) would no longer match: such programs are refused. Last the image
// checksum is computed anew over the whole file.
Parsed<Bytes> PeResources_Replace(const Bytes& program, const ResourceList& list) {
    auto fail = [](const std::string& what) { return Parsed<Bytes>{std::nullopt, what}; };
    const auto parsed = readLayout(program);
    if (!parsed.value) return fail(parsed.error);
    const Layout& l = *parsed.value;
    std::string error;
    const Section* rsrc = resourceSection(program, l, error);
    if (!rsrc) return fail(error);
    // Any certificate directory entry, address or size, refuses the program.
    if (l.directoryRva(program, kCertificateDirectory) != 0 || l.directorySize(program, kCertificateDirectory) != 0)
        return fail("the program is signed: change its resources before signing it");
    // imageEnd covers the sections and the symbols; anything after them would be moved with them,
    // so such files are refused.
    if (l.imageEnd != program.size()) return fail("the program carries bytes behind its image");

    // Where the old resources end in memory: address 0x5000 with extent 0x1234 and section
    // alignment 0x1000 ends at 0x7000.
    const std::uint64_t oldEnd = alignUp(std::uint64_t(rsrc->virtualAddress) + rsrc->extent(), l.sectionAlignment);
    for (const auto& s : l.sections) {
        if (&s == rsrc) continue;
        // Sections at lower addresses keep their place, so their raw bytes must also end before
        // the resources start in the file.
        if (s.virtualAddress < rsrc->virtualAddress) {
            if (s.rawSize != 0 && s.rawEnd() > rsrc->rawPointer)
                return fail("a section before the resources lies behind them in the file");
            continue;
        }
        // A later section must start at or after the resources' end, in memory and in the file,
        // and be discardable to be moved.
        if (s.virtualAddress < oldEnd || (s.rawSize != 0 && s.rawPointer < rsrc->rawEnd()))
            return fail("the sections overlap the resources");
        if (!(s.characteristics & kDiscardable))
            return fail("the resources are followed by a section the program uses; they cannot grow");
    }
    for (std::size_t d = 0; d < l.directoryCount; ++d) {
        const std::uint32_t rva = l.directoryRva(program, d);
        // Other data directories must point before the old end, so the only one that can lie
        // behind the resources is the relocation directory, which moves with its section.
        if (d == kResourceDirectory || d == kRelocationDirectory || d == kCertificateDirectory || rva == 0) continue;
        if (rva >= oldEnd) return fail("a data directory lies behind the resources");
    }

    const Bytes section = ResourceTree_Serialize(list, rsrc->virtualAddress);
    // A new section of 0x1750 bytes with file alignment 0x200 takes 0x1800 raw bytes; at address
    // 0x5000 with section alignment 0x1000 it ends at 0x7000, so with an old end of 0x7000 the
    // later sections keep their addresses and only their file offsets move by rawDelta.
    const std::uint64_t newRaw = alignUp(section.size(), l.fileAlignment);
    const std::uint64_t newEnd = alignUp(std::uint64_t(rsrc->virtualAddress) + section.size(), l.sectionAlignment);
    // The limits keep every new address and file offset a positive 32-bit value.
    if (newEnd > 0x7FFFFFFFull || program.size() + newRaw > 0x7FFFFFFFull) return fail("the resources are too large");
    const std::int64_t rawDelta = static_cast<std::int64_t>(newRaw) - rsrc->rawSize;
    const std::int64_t addressDelta = static_cast<std::int64_t>(newEnd) - static_cast<std::int64_t>(oldEnd);

    // The new file: everything before the old raw data, the new section padded with zeros to
    // newRaw, then everything after the old raw end.
    Bytes out(program.begin(), program.begin() + rsrc->rawPointer);
    out.insert(out.end(), section.begin(), section.end());
    out.resize(out.size() + (newRaw - section.size()), 0);
    out.insert(out.end(), program.begin() + static_cast<std::ptrdiff_t>(rsrc->rawEnd()), program.end());

    // Adds a signed delta and wraps back to 32 bits; a shrinking section gives negative deltas.
    auto shift = [](std::uint32_t value, std::int64_t delta) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(value) + delta);
    };
    std::uint64_t imageSize = 0;
    // Section entry fields patched: virtual size at +8, address at +12, raw size at +16, raw
    // pointer at +20. imageSize becomes the highest aligned end of any section after the changes
    // and is stored as SizeOfImage.
    for (const auto& s : l.sections) {
        std::uint8_t* h = &out[s.header];
        std::uint32_t address = s.virtualAddress, extent = s.extent();
        if (&s == rsrc) {
            storeLe32(h + 8, static_cast<std::uint32_t>(section.size()));
            storeLe32(h + 16, static_cast<std::uint32_t>(newRaw));
            extent = static_cast<std::uint32_t>(section.size());
        } else if (s.virtualAddress > rsrc->virtualAddress) {
            address = shift(s.virtualAddress, addressDelta);
            storeLe32(h + 12, address);
            // A section without raw bytes keeps its zero raw pointer.
            if (s.rawSize != 0) storeLe32(h + 20, shift(s.rawPointer, rawDelta));
        }
        imageSize = std::max(imageSize, alignUp(std::uint64_t(address) + extent, l.sectionAlignment));
    }
    // The symbol table's file offset moves with the bytes behind the resources.
    if (l.symbolTable != 0) storeLe32(&out[l.coff + 8], shift(l.symbolTable, rawDelta));
    for (std::size_t d = 0; d < l.directoryCount; ++d) {
        const std::uint32_t rva = l.directoryRva(program, d);
        if (d != kCertificateDirectory && rva >= oldEnd) storeLe32(&out[l.directories + 8 * d], shift(rva, addressDelta));
    }
    // The resource directory keeps its address and takes the new size.
    storeLe32(&out[l.directories + 8 * kResourceDirectory + 4], static_cast<std::uint32_t>(section.size()));
    storeLe32(&out[l.optional + 56], static_cast<std::uint32_t>(imageSize));
    // SizeOfInitializedData, 8 bytes into the optional header, changes by the raw growth, never
    // below zero, and only when the resource section is marked as initialised data.
    if (rsrc->characteristics & kInitializedData) {
        const std::int64_t initialised = static_cast<std::int64_t>(loadLe32(&out[l.optional + 8])) + rawDelta;
        storeLe32(&out[l.optional + 8], static_cast<std::uint32_t>(std::max<std::int64_t>(initialised, 0)));
    }
    // The checksum comes last because it covers every byte, including the header fields patched
    // above.
    PeChecksum_Update(out);
    return {std::move(out), {}};
}

std::optional<std::uint32_t> PeChecksum_Compute(const Bytes& file) {
    const auto layout = readLayout(file);
    if (!layout.value) return std::nullopt;
    const std::size_t field = layout.value->checksum();
    // The field's own four bytes count as zero.
    auto byte = [&](std::size_t i) -> std::uint32_t {
        return i >= file.size() || (i >= field && i < field + 4) ? 0 : file[i];
    };
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < file.size(); i += 2) {
        sum += byte(i) | byte(i + 1) << 8;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // The loop's folds can leave 0x10000; this last fold makes it 1.
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + file.size());
}

std::optional<std::size_t> PeChecksum_Field(const Bytes& program) {
    const auto layout = readLayout(program);
    if (!layout.value) return std::nullopt;
    return layout.value->checksum();
}

void PeChecksumStream::add(std::span<const std::uint8_t> bytes) {
    // Words as the whole file has them: a piece may end inside one.
    for (const std::uint8_t byte : bytes) {
        if (length_++ % 2 == 0) {
            low_ = byte;
            continue;
        }
        sum_ += low_ | static_cast<std::uint64_t>(byte) << 8;
        sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
    }
}

std::uint32_t PeChecksumStream::result() const {
    std::uint64_t sum = sum_;
    // An odd last byte is added as a word with a zero high byte, then the sum is folded and the
    // byte count added, as PeChecksum_Compute does.
    if (length_ % 2 == 1) {
        sum += low_;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + length_);
}

bool PeChecksum_Update(Bytes& file) {
    // Leaves the file unchanged and returns false when its headers do not parse; otherwise the
    // headers are parsed again to find the field.
    const auto sum = PeChecksum_Compute(file);
    if (!sum) return false;
    storeLe32(&file[readLayout(file).value->checksum()], *sum);
    return true;
}

std::vector<Resource>::iterator ResourceList_Find(ResourceList& list, std::uint32_t type) {
    // The first entry of a numbered type in list order, or end() when there is none; named types
    // never match.
    return std::find_if(list.entries.begin(), list.entries.end(),
                        [&](const Resource& r) { return r.type == ResourceKey::number(type); });
}

void ResourceList_RemoveType(ResourceList& list, std::uint32_t type) {
    // Removes every entry of the numbered type, in all its names and languages.
    std::erase_if(list.entries, [&](const Resource& r) { return r.type == ResourceKey::number(type); });
}

void ResourceList_Put(ResourceList& list, Resource resource) {
    // An entry with the same type, name and language is replaced where it stands; otherwise the
    // new one goes after all entries that do not sort after it, which keeps a list sorted by
    // treeBefore sorted. Serialize sorts anyway, so the position matters only to the list's own
    // order.
    for (auto& r : list.entries)
        if (sameKey(r, resource)) {
            r = std::move(resource);
            return;
        }
    const auto at = std::upper_bound(list.entries.begin(), list.entries.end(), resource, treeBefore);
    list.entries.insert(at, std::move(resource));
}

} // namespace resources
