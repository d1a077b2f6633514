// The setup program's configuration records read from a program file
// (Setup_ReadConfigRecords, the scanner it reads with, ConfigRecords_Find
// of the build tool's configure and inspect) on any bytes. The first input
// byte chooses the block size the scanner is fed with, the next up to 36
// bytes a value to configure; the rest is the file. No crash, and:
//   - the scanner, fed in blocks of any size, finds the records
//     ConfigRecords_Find finds, and holds no more than a block and a
//     record besides them;
//   - the setup program reads what those records say, or the compiled-in
//     records when the file has none (for one block size in 16);
//   - a value ConfigRecord_Build takes (at most 35 bytes of UTF-8, none below
//     32, no trailing filler) comes back whole from its record, and from
//     the file once written over the records found there, as configure does;
//     any other value it refuses.
#include "client/pack/ConfigRecords.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/TextEncoding.h"
#include "tests/fakes/MemoryMachine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

constexpr const char* kProgram = "C:\\SETUP\\setupclient.exe";

bool sameValues(const pack::ConfigValues& a, const pack::ConfigValues& b) {
    return a.AppName == b.AppName && a.RequiredSize == b.RequiredSize;
}

std::string textAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + pack::kConfigRecordLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t block = 1 + data[0] * 3;
    const std::size_t valueLength = std::min<std::size_t>(data[1] % 37, size - 2);
    const std::string value(reinterpret_cast<const char*>(data) + 2, valueLength);
    const std::span<const std::uint8_t> file(data + 2 + valueLength, size - 2 - valueLength);
    const std::string key = pack::Setup_InitRecordKey();

    const auto found = pack::ConfigRecords_Find(file);
    pack::ConfigRecordScanner scanner;
    bool complete = false;
    for (std::size_t at = 0; at < file.size() && !complete; at += block) {
        const auto piece = file.subspan(at, std::min(block, file.size() - at));
        complete = scanner.feed(piece);
        if (scanner.heldBytes() > piece.size() + pack::kConfigRecordLength + scanner.first().size() +
                                      scanner.second().size())
            std::abort();
    }
    if (complete != found.has_value()) std::abort();
    if (found && (scanner.first() != textAt(file, found->appName) || scanner.second() != textAt(file, found->requiredSize)))
        std::abort();

    // The setup program's own read takes a block of 1 MB for any file, which
    // costs the fuzzer more than all the rest: one block size in 16 goes
    // through it.
    if (data[0] % 16 == 0) {
        fakes::MemoryMachine m;
        m.files.addFile(kProgram, std::vector<std::uint8_t>(file.begin(), file.end()));
        const pack::ConfigValues read = pack::Setup_ReadConfigRecords(m.files, kProgram, key);
        const std::string embedded = pack::ConfigRecords_Embedded();
        const pack::ConfigValues expected =
            found ? pack::Setup_DecodeConfigRecords(textAt(file, found->appName), textAt(file, found->requiredSize), key)
                  : pack::Setup_DecodeConfigRecords(embedded.substr(0, pack::kConfigRecordLength),
                                                    embedded.substr(pack::kConfigRecordLength), key);
        if (!sameValues(read, expected)) std::abort();
    }

    const auto record = pack::ConfigRecord_Build(pack::kAppNameRecordText1, value);
    const bool fits = value.size() <= pack::kConfigValueLength &&
                      std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }) &&
                      (value.empty() || value.back() != pack::stored::kRecordFiller) && shared::isValidUtf8(value);
    if (record.has_value() != fits) std::abort();
    if (!record) return 0;
    if (record->size() != pack::kConfigRecordLength || pack::Record_ReadConfigValue(*record) != value) std::abort();

    // Written over the records found, as the build tool's configure does,
    // with a size record of 1234 bytes.
    if (!found) return 0;
    const auto sizeRecord = pack::ConfigRecord_Build(pack::kRequiredSizeRecordText1, "1234");
    if (!sizeRecord) std::abort();
    std::vector<std::uint8_t> configured(file.begin(), file.end());
    std::copy(record->begin(), record->end(), configured.begin() + static_cast<std::ptrdiff_t>(found->appName));
    std::copy(sizeRecord->begin(), sizeRecord->end(), configured.begin() + static_cast<std::ptrdiff_t>(found->requiredSize));
    // Read back as the setup program reads: the records are found where
    // they were written (the scanner finds what ConfigRecords_Find finds,
    // checked above on every input).
    const auto again = pack::ConfigRecords_Find(configured);
    if (!again || again->appName != found->appName || again->requiredSize != found->requiredSize) std::abort();
    const pack::ConfigValues after = pack::Setup_DecodeConfigRecords(textAt(configured, again->appName),
                                                                     textAt(configured, again->requiredSize), key);
    if (after.AppName != value || after.RequiredSize != 1234) std::abort();
    return 0;
}
