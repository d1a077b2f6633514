// Path texts as the programs use them: "\" separators, directories ending in
// "\". A path that ends in "\" never names a file.
#pragma once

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

} // namespace shared
