// What a program shows of the application it belongs to: its icon, its
// version information (Explorer's Properties, Details) and the execution
// level its manifest asks for. Each is a change to the program's resource
// list (tool/resources/PeResources.h).
#pragma once

#include "tool/resources/PeResources.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace resources {

// ------------------------------------------------------------- icons

// The pictures of an icon file (.ico), in its order.
struct IconImage {
    std::uint8_t width = 0, height = 0, colors = 0, reserved = 0;
    std::uint16_t planes = 0, bitCount = 0;
    Bytes data; // a device-independent bitmap with its mask, or a PNG file
};

struct IconFile {
    std::vector<IconImage> images;
};

// Untrusted input: the file named in the manifest. Refused unless every
// entry's picture lies in the file and starts as a bitmap or a PNG does.
Parsed<IconFile> IconFile_Parse(const Bytes& file);

// Makes `icon` the program's icon: the first icon group (the one Explorer and
// the window class show) gets its pictures, keeping its name and language;
// pictures no other group uses go. A program without an icon gets group 1.
void ProgramFace_SetIcon(ResourceList& list, const IconFile& icon);

// ------------------------------------------------------------- version

using VersionNumber = std::array<std::uint16_t, 4>;

// "a", "a.b", "a.b.c" or "a.b.c.d", each part a number 0 to 65535; missing
// parts are 0. Nothing for any other text.
std::optional<VersionNumber> Version_Parse(std::string_view text);

struct VersionFacts {
    VersionNumber number{};
    // Keys and values of the string table (UTF-8); empty values are left out.
    std::vector<std::pair<std::string, std::string>> strings;
};

// The version resource: a VS_VERSIONINFO block with the fixed file
// information (file and product version `number`, an application, no
// flags), one string table for US English in Unicode (040904B0) and the
// matching translation. Every block's header is its length, its value's
// length and its type (0 binary, 1 text), then its key in UTF-16 with a
// terminating zero; value and children start on 4-byte boundaries.
Bytes VersionInfo_Build(const VersionFacts& facts);

// Replaces every version resource by one (id 1, US English) holding `block`.
void ProgramFace_SetVersion(ResourceList& list, const Bytes& block);

// ------------------------------------------------------------- elevation

// The execution level of the program's manifest (RT_MANIFEST) raised from
// level="asInvoker" to level="requireAdministrator": the program then asks
// for elevation when it starts. What is wrong when no manifest carries that
// text.
std::optional<std::string> ProgramFace_RequireAdministrator(ResourceList& list);

} // namespace resources
