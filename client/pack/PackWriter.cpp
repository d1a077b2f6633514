/*
 * Builds a pack in memory. The constructor lays down the start marker and, for UTF-8 texts, the
 * UTF-8 mark; each command method appends one encoded record through record(); writeFile() also
 * appends the file's bytes, behind a FileCheck record when checks are on. record() and the
 * FileCheck path keep track of the longest record for longestRecord(). sealed() copies the bytes
 * with the PackCheck put in behind the marker and leaves bytes_ as it is, so it can be called at
 * any point, and called again after more records.
 */
#include "client/pack/PackWriter.h"

#include "client/pack/StoredTexts.h"
#include "shared/base/Crc32c.h"

#include <algorithm>

namespace pack {

// The marker is held only in stored form; decoding it with the pack key gives the plain bytes that
// open every pack.
std::string Pack_StartMarker() { return Record_Decode(stored::kPackStartMarker, stored::kPackKey); }

PackWriter::PackWriter(PackChecks checks, shared::TextForm texts) : checks_(checks) {
    raw(Pack_StartMarker());
    // The mark goes right behind the marker, before any command, which is the only place the walk
    // counts it.
    if (texts == shared::TextForm::Utf8) raw(Utf8Mark_Encode());
}

void PackWriter::raw(const std::string& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void PackWriter::record(std::int16_t code, const std::string& text2, const std::string& text3,
                        const std::string& text1) {
    const std::string text = PackRecord_Encode(code, text2, text3, text1);
    // Only records written through here and FileChecks are measured; bytes given to raw() directly
    // are not counted.
    longestRecord_ = std::max(longestRecord_, text.size());
    raw(text);
}

void PackWriter::writeFile(const std::string& targetPath, const std::vector<std::uint8_t>& data) {
    // The FileCheck comes before its WriteFile so that it names the data about to follow; its
    // length counts toward the longest record too.
    if (checks_ == PackChecks::Crc32c) {
        const std::string check = FileCheck_Encode(targetPath, shared::crc32c(data));
        longestRecord_ = std::max(longestRecord_, check.size());
        raw(check);
    }
    // Text3 is the decimal byte count, e.g. "1024", and the data follow right behind the record,
    // so a reader skips exactly that many bytes to reach the next record.
    record(static_cast<std::int16_t>(PackCommand::WriteFile), targetPath, std::to_string(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

std::vector<std::uint8_t> PackWriter::sealed() const {
    if (checks_ == PackChecks::None) return bytes_;
    const std::size_t markerLength = Pack_StartMarker().size();
    const std::span<const std::uint8_t> all(bytes_);
    // The CRC-32C covers the whole unsealed pack, marker included: the marker's CRC is passed as
    // the second argument when the rest is summed. The stated length covers only what follows the
    // marker; a 76-byte marker in 1000 bytes gives 924.
    const std::uint32_t crc = shared::crc32c(all.subspan(markerLength), shared::crc32c(all.first(markerLength)));
    const std::string check = PackCheck_Encode(bytes_.size() - markerLength, crc);
    std::vector<std::uint8_t> out;
    out.reserve(bytes_.size() + check.size());
    // Marker, then check, then the rest: the check itself lies outside the bytes it covers.
    out.insert(out.end(), bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(markerLength));
    out.insert(out.end(), check.begin(), check.end());
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(markerLength), bytes_.end());
    return out;
}

void PackWriter::runProgram(const std::string& c) { record(static_cast<std::int16_t>(PackCommand::RunProgram), c, ""); }
void PackWriter::runProgramWithArguments(const std::string& c) {
    record(static_cast<std::int16_t>(PackCommand::RunProgramWithArguments), c, "");
}
void PackWriter::endProgram() { record(static_cast<std::int16_t>(PackCommand::EndProgram), "", ""); }
void PackWriter::removeFile(const std::string& p) { record(static_cast<std::int16_t>(PackCommand::RemoveFile), p, ""); }
void PackWriter::closeWindow(const std::string& t) { record(static_cast<std::int16_t>(PackCommand::CloseWindow), t, ""); }
void PackWriter::removeFileAfterClose(const std::string& p) {
    record(static_cast<std::int16_t>(PackCommand::RemoveFileAfterClose), p, "");
}
void PackWriter::extractNestedPack(const std::string& p, std::int32_t start) {
    // The start position is written as decimal text in Text3.
    record(static_cast<std::int16_t>(PackCommand::ExtractNestedPack), p, std::to_string(start));
}
void PackWriter::pause(const std::string& s) { record(static_cast<std::int16_t>(PackCommand::Pause), s, ""); }

} // namespace pack
