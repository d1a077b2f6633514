// Path texts as the programs use them: "\" separators, directories ending in "\".
#pragma once

#include <string>

// The drive root ("C:\", the first three characters, whatever they are) or,
// for a path starting with "\\", the share root "\\server\share\" (empty when
// the path names no share). The path is first cut to 32767 characters.
std::string Path_GetRoot(const std::string& path);

// The path up to and including its last "\", or empty when it holds none.
std::string Path_GetParent(const std::string& path);

// The text after the last "\"; empty when the path holds none.
std::string FileNameOfPath(const std::string& path);

// The path with a "\" appended when it does not end with one (an empty path
// becomes "\").
std::string Path_WithBackslash(std::string path);
