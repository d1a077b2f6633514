#include "tool/OutputPlace.h"

#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/TextCase.h"
#include "shared/base/WindowsNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace tool {

namespace fs = std::filesystem;

namespace {

// A part Windows would not take as written: a stream, a device, or a name
// it shortens (".. " and "..." would become a step up).
bool refusedPart(const std::string& part) {
    return part == ".." || part.find(':') != std::string::npos || part.back() == '.' || part.back() == ' ' ||
           shared::namesDevice(part);
}

} // namespace

std::optional<fs::path> outputPlace(const std::string& target) {
    std::string rest = target;
    std::string top;
    const std::string names[] = {
        pack::Record_Decode(pack::stored::kWinDirName, pack::stored::kPackKey),
        "%winsys32dir%\\",
        pack::Record_Decode(pack::stored::kWinSubDirName, pack::stored::kPackKey),
        pack::Record_Decode(pack::stored::kExtractorDirName, pack::stored::kPackKey),
        pack::Record_Decode(pack::stored::kRootDirName, pack::stored::kPackKey),
        pack::Record_Decode(pack::stored::kTargetDirName, pack::stored::kPackKey),
    };
    if (rest.rfind("?\\", 0) == 0) {
        top = "userdir";
        rest = rest.substr(2);
    } else if (rest.rfind("\\\\", 0) == 0) {
        top = "unc";
        rest = rest.substr(2);
    } else if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        top = std::string(1, shared::upperLetter(rest[0]));
        rest = rest.substr(2);
    } else if (!rest.empty() && rest[0] == '\\') {
        top = "root";
    } else {
        for (const auto& name : names) {
            if (rest.rfind(name, 0) == 0) {
                top = name.substr(1, name.size() - 3); // "%userdir%\" -> "userdir"
                rest = rest.substr(name.size());
                break;
            }
        }
    }
    if (rest.empty() || rest.back() == '\\' || rest.back() == '/') return std::nullopt;
    fs::path place = top.empty() ? fs::path() : fs::path(top);
    std::string part;
    bool any = false;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        const char c = i < rest.size() ? rest[i] : '\\';
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (!part.empty() && part != ".") {
            if (refusedPart(part)) return std::nullopt;
            place /= part;
            any = true;
        }
        part.clear();
    }
    if (!any) return std::nullopt;
    return place;
}

bool inside(const fs::path& base, const fs::path& p) {
    const auto b = base.lexically_normal().string(), q = p.lexically_normal().string();
    return q.size() > b.size() && q.compare(0, b.size(), b) == 0 && (b.back() == '/' || q[b.size()] == '/');
}

std::optional<fs::path> makeDirectoriesFor(const fs::path& outDir, const fs::path& place) {
    fs::path current = outDir;
    std::error_code ec;
    for (const auto& part : place.parent_path()) {
        current /= part;
        if (fs::exists(current, ec)) {
            const fs::path real = fs::canonical(current, ec);
            if (ec || !inside(outDir, real) || !fs::is_directory(real, ec)) return std::nullopt;
        } else if (!fs::create_directory(current, ec) || ec) {
            return std::nullopt;
        }
    }
    const fs::path target = current / place.filename();
    // The file itself must not be a link that leads elsewhere either.
    if (fs::is_symlink(fs::symlink_status(target, ec))) return std::nullopt;
    return target;
}

} // namespace tool
