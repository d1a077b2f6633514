#include "tool/FileBytes.h"

#include "client/pack/PackWriter.h"
#include "shared/base/TextCase.h"

#include <algorithm>

namespace tool {

std::optional<Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path) {
    auto file = files.openRead(path);
    if (!file) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(file->size()));
    if (file->readAt(0, bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

std::optional<Bytes> ReadInputFile(Context& context, std::string_view command, const std::string& path) {
    auto bytes = ReadFileBytes(context.machine.files, path);
    if (!bytes) ReportFailure(context, command, "cannot read '" + path + "'");
    return bytes;
}

bool WriteFileReplacing(platform::FileSystem& files, const std::string& path, const Bytes& bytes) {
    const std::string temporary = path + ".partial";
    auto out = files.openWrite(temporary);
    if (!out) return false;
    const bool written = out->write(bytes);
    if (!out->close() || !written || !files.moveFile(temporary, path)) {
        files.deleteFile(temporary);
        return false;
    }
    return true;
}

bool HoldsPackStartMarker(const Bytes& bytes) {
    const std::string marker = pack::Pack_StartMarker();
    return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end(), [](std::uint8_t a, char b) {
               return shared::upperLetter(static_cast<char>(a)) == shared::upperLetter(b);
           }) != bytes.end();
}

} // namespace tool
