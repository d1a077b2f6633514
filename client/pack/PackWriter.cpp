#include "client/pack/PackWriter.h"

#include "client/pack/StoredTexts.h"

namespace pack {

std::string PackRecord_Encode(std::int16_t code, const std::string& text2, const std::string& text3,
                              const std::string& text1) {
    const std::string key = stored::kPackKey;
    return "<'" + std::string(stored::kPackTag) + "'|" + Record_Encode(std::to_string(code), key) + "|" +
           Record_Encode(text1, key) + "|" + Record_Encode(text2, key) + "|" + Record_Encode(text3, key) + ">";
}

std::string Pack_StartMarker() { return Record_Decode(stored::kPackStartMarker, stored::kPackKey); }

PackWriter::PackWriter() { raw(Pack_StartMarker()); }

void PackWriter::raw(const std::string& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void PackWriter::record(std::int16_t code, const std::string& text2, const std::string& text3) {
    raw(PackRecord_Encode(code, text2, text3));
}

void PackWriter::writeFile(const std::string& targetPath, const std::vector<std::uint8_t>& data) {
    record(static_cast<std::int16_t>(PackCommand::WriteFile), targetPath, std::to_string(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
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
    record(static_cast<std::int16_t>(PackCommand::ExtractNestedPack), p, std::to_string(start));
}
void PackWriter::pause(const std::string& s) { record(static_cast<std::int16_t>(PackCommand::Pause), s, ""); }

} // namespace pack
