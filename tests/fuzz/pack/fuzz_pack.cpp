// Pack reading and record parsing on untrusted bytes: the input is parsed as
// a record, checked as a pack (its check records), read as a pack (the block
// reader checked against the byte-by-byte rule at every record) and run by
// the extractor on the in-memory machine.
// The first byte chooses whether a start marker is put in front.
#include "client/compression/DecodingFile.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "client/pack/PackChecks.h"
#include "client/pack/PackLayout.h"
#include "client/pack/PackWriter.h"
#include "client/pack/Record.h"
#include "client/pack/SolidList.h"
#include "client/pack/StoredTexts.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/pack/ByteByByteReader.h"

#include <cstdlib>

namespace {

// The setup program's side of solid blocks: decoded as they arrive.
class DecodingOwner final : public pack::PackOwner {
public:
    explicit DecodingOwner(platform::Machine& machine) : decoder_(machine, random_, nullptr) {}
    std::unique_ptr<platform::OutputFile> blockDecoder(std::unique_ptr<platform::OutputFile> into) override {
        return std::make_unique<compression::DecodingFile>(decoder_, std::move(into), true);
    }

private:
    compression::RandomGenerator random_;
    compression::Decompressor decoder_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool withMarker = data[0] & 1;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    (void)pack::Record_Parse(body, pack::stored::kPackTag, pack::stored::kPackKey);
    (void)pack::Record_ReadConfigValue(body);
    (void)pack::Record_Decode(body, pack::stored::kPackKey);
    // The bytes as a solid block's list of files.
    (void)pack::SolidList_Parse(std::span(data + 1, size - 1));

    const std::string file = (withMarker ? pack::Pack_StartMarker() : std::string()) + body;
    fakes::MemoryMachine m;
    const std::string path = "C:\\SETUP\\setupclient.exe";
    m.files.addFile(path, file);

    (void)pack::Pack_ProgramImageEnd(m.files, path);
    (void)pack::Pack_Verify(m.files, path);

    // Walk the records as the extractor does, against the reference.
    std::int32_t position = 1;
    for (int records = 0; records < 64 && position > 0; ++records) {
        const auto got = pack::SPackC_ReadRecord(m.files, path, position, pack::stored::kPackTag);
        const auto expected = packtest::readByteByByte(file, position, pack::stored::kPackTag);
        if (got.recordText != expected.recordText || got.recordStart != expected.recordStart ||
            got.recordEnd != expected.recordEnd)
            std::abort();
        if (got.recordText.empty()) break;
        (void)pack::Record_Parse(got.recordText, pack::stored::kPackTag, pack::stored::kPackKey);
        position = got.recordEnd + 1;
    }

    // Run it. Nobody answers prompts, so a "?\" record ends the run after
    // the access prompt's time-out (on the fake clock).
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    // Time runs fast, so pauses cost little.
    m.clock.onRead = [](fakes::FakeClock& c) { c.advance(0.4); };
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    extractor.SPackC_ExtractPack(path, "C:\\Target", true, nullptr, "", "");
    // Again with solid blocks decoded.
    DecodingOwner owner(machine);
    extractor.SPackC_ExtractPack(path, "C:\\Target2", true, &owner, "", "");
    return 0;
}
