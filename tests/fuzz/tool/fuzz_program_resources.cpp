// The resource writer's readers on any bytes: the first byte chooses what
// the rest is (0: a resource section, 1: an icon file, anything else: a
// program file). No crash, no read outside the input; a tree that reads
// comes back the same after it is written and read again; a program whose
// resources read can be rewritten, and the rewritten program reads back
// the same resources with a checksum that matches.
#include "shared/base/LittleEndian.h"
#include "tool/resources/PeResources.h"
#include "tool/resources/ProgramFace.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace resources;

void require(bool condition) {
    if (!condition) std::abort();
}

void section(const Bytes& bytes) {
    constexpr std::uint32_t kRva = 0x4000;
    const auto list = ResourceTree_Parse(bytes, kRva);
    if (!list.value) return;
    std::size_t total = 0;
    for (const auto& r : list.value->entries) total += r.data.size();
    require(total <= bytes.size());
    const Bytes again = ResourceTree_Serialize(*list.value, kRva);
    const auto back = ResourceTree_Parse(again, kRva);
    require(back.value.has_value());
    // The reader gives the tree in its order; written anew it is sorted.
    ResourceList sorted;
    for (const auto& r : list.value->entries) ResourceList_Put(sorted, r);
    ResourceList backSorted;
    for (const auto& r : back.value->entries) ResourceList_Put(backSorted, r);
    require(sorted == backSorted);
}

void icon(const Bytes& bytes) {
    const auto parsed = IconFile_Parse(bytes);
    if (!parsed.value) return;
    ResourceList list;
    ProgramFace_SetIcon(list, *parsed.value);
    require(list.entries.size() == parsed.value->images.size() + 1);
}

void program(const Bytes& bytes) {
    auto list = PeResources_Read(bytes);
    if (!list.value) return;
    ProgramFace_SetVersion(*list.value, VersionInfo_Build({{1, 2, 3, 4}, {{"ProductName", "Fuzz"}}}));
    const auto rewritten = PeResources_Replace(bytes, *list.value);
    if (!rewritten.value) return;
    const auto back = PeResources_Read(*rewritten.value);
    require(back.value.has_value());
    ResourceList expected;
    for (const auto& r : list.value->entries) ResourceList_Put(expected, r);
    require(*back.value == expected);
    const auto sum = PeChecksum_Compute(*rewritten.value);
    require(sum.has_value());
    const std::uint32_t pe = shared::loadLe32(&(*rewritten.value)[0x3C]);
    require(shared::loadLe32(&(*rewritten.value)[pe + 24 + 64]) == *sum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes rest(data + 1, data + size);
    if (data[0] == 0) section(rest);
    else if (data[0] == 1) icon(rest);
    else program(rest);
    return 0;
}
