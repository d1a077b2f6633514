// The resources of a Windows program file, read and written by the build
// tool on the bytes of its copy of a program (portable: no system calls).
//
// A program's resources are one tree in its resource section: types, names
// in each type, languages in each name, each leaf a block of data. The tree
// is read completely into a flat list, changed there, and written back as a
// whole new resource section (PeResources_Replace says how the program stays
// a valid image).
//
// Untrusted input: the program file and its resource tree. Every offset is
// checked against the bytes that are there; a directory or data entry used
// twice, an entry named twice in one directory, a tree deeper than three
// levels and data outside the resource section are refused, so the list
// read is never larger than the section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace resources {

using Bytes = std::vector<std::uint8_t>;

// The standard resource types this tool writes.
inline constexpr std::uint32_t kTypeIcon = 3;
inline constexpr std::uint32_t kTypeGroupIcon = 14;
inline constexpr std::uint32_t kTypeVersion = 16;
inline constexpr std::uint32_t kTypeManifest = 24;

// A type, name or language: a number, or a name of UTF-16 units.
struct ResourceKey {
    bool isName = false;
    std::uint32_t id = 0;
    std::u16string name;

    static ResourceKey number(std::uint32_t id) { return {false, id, {}}; }
    bool operator==(const ResourceKey&) const = default;
};

// The order of entries in a directory: names before numbers, names by their
// units, numbers ascending.
bool ResourceKey_Before(const ResourceKey& a, const ResourceKey& b);

struct Resource {
    ResourceKey type;
    ResourceKey name;
    ResourceKey language;
    std::uint32_t codePage = 0;
    Bytes data;
    bool operator==(const Resource&) const = default;
};

// The resources in the order of the tree (type, then name, then language).
struct ResourceList {
    std::vector<Resource> entries;
    bool operator==(const ResourceList&) const = default;
};

// A value, or what is wrong with the input.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;
};

// The tree in `section`, a resource section whose first byte is at the
// relative virtual address `sectionRva` (the data entries hold addresses).
Parsed<ResourceList> ResourceTree_Parse(const Bytes& section, std::uint32_t sectionRva);

// The tree as a resource section at `sectionRva`: every directory table
// (breadth first, entries in ResourceKey_Before order), then the data entries,
// then the names, then the data, each block on an 8-byte boundary.
Bytes ResourceTree_Serialize(const ResourceList& list, std::uint32_t sectionRva);

// The resources of a program file.
Parsed<ResourceList> PeResources_Read(const Bytes& program);

// The program with its resources replaced by `list`; `program` stays as it is.
Parsed<Bytes> PeResources_Replace(const Bytes& program, const ResourceList& list);

// The image checksum of the program file (the standard one: 16-bit sums with
// the carries folded in, the checksum field itself counted as zero, plus the
// file's length), written into its optional header. False when `file` is no
// program image.
bool PeChecksum_Update(Bytes& file);
std::optional<std::uint32_t> PeChecksum_Compute(const Bytes& file);
// Where the checksum field of a program lies (0-based), or nothing when the
// bytes are no program.
std::optional<std::size_t> PeChecksum_Field(const Bytes& program);

// The same checksum over a file given in pieces, for files too large to
// hold: the field's four bytes must be given as zeros.
class PeChecksumStream {
public:
    void add(std::span<const std::uint8_t> bytes);
    std::uint32_t result() const;

private:
    std::uint64_t sum_ = 0;
    std::uint64_t length_ = 0;
    std::uint8_t low_ = 0;
};

// Helpers for the list.
std::vector<Resource>::iterator ResourceList_Find(ResourceList& list, std::uint32_t type);
void ResourceList_RemoveType(ResourceList& list, std::uint32_t type);
// Puts `resource` where the tree order wants it (replacing one with the same
// type, name and language).
void ResourceList_Put(ResourceList& list, Resource resource);

} // namespace resources
