// Path texts as the programs use them: "\" separators, directories ending in
// "\". A path that ends in "\" never names a file.
#pragma once

#include <cctype>
#include <string>

namespace shared {

inline bool endsWithBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }

// The path with a "\" appended when it does not end with one (an empty path
// becomes "\").
inline std::string withBackslash(std::string path) {
    if (!endsWithBackslash(path)) path += '\\';
    return path;
}

// The same, but an empty path stays empty (a relative name then).
inline std::string withBackslashUnlessEmpty(std::string path) {
    if (!path.empty() && !endsWithBackslash(path)) path += '\\';
    return path;
}

inline std::string withoutTrailingBackslashes(std::string path) {
    while (endsWithBackslash(path)) path.pop_back();
    return path;
}

// The path up to and including its last "\", or empty when it holds none.
inline std::string directoryOfPath(const std::string& path) {
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text after the last "\"; empty when the path holds none.
inline std::string fileNameOfPath(const std::string& path) {
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// The path as a full one, a relative name taken from `folder` (a full path,
// the caller's current folder): "un.log" and "logs\un.log" below it,
// "\logs\un.log" from its drive or share root, "C:un.log" below it when it
// lies on drive C:. A full path ("C:\x", "\\server\share\x"), a name on
// another drive without its folder ("D:un.log"), and any path when folder
// is empty stay as they are. "/" counts as "\".
inline std::string fullPathIn(const std::string& path, const std::string& folder) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const auto drive = [](const std::string& text) {
        return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
    };
    if (folder.empty() || path.empty()) return path;
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return path;
    if (drive(path) && (path.size() == 2 || separator(path[2]))) return path;
    if (drive(path)) {
        const bool sameDrive = drive(folder) && std::toupper(static_cast<unsigned char>(path[0])) ==
                                                    std::toupper(static_cast<unsigned char>(folder[0]));
        return sameDrive ? withBackslash(folder) + path.substr(2) : path;
    }
    if (separator(path[0])) {
        // The root: "C:" of a drive, "\\server\share" of a share.
        std::size_t end = 2;
        if (!drive(folder)) {
            end = folder.find('\\', 2);
            end = end == std::string::npos ? folder.size() : folder.find('\\', end + 1);
            if (end == std::string::npos) end = folder.size();
        }
        return folder.substr(0, end) + path;
    }
    return withBackslash(folder) + path;
}

} // namespace shared
