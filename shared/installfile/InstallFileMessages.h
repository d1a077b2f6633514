// Every text that the InstallFile reader and writer show the user.
#pragma once

#include <string>

namespace shared {

namespace installfile_messages {

inline std::string readNotFound(const std::string& path) {
    return "internal error in InstallFile_Read(): file '" + path + "' not found !";
}

inline std::string notAnInstallFile(const std::string& path) {
    return "Error: the file '" + path + "' is no valid InstallFile !";
}

// No closing apostrophe after the path: the text has always been like this.
inline std::string writeFailed(const std::string& path) {
    return "internal error in InstallFile_Write(): file '" + path + " not found !";
}

} // namespace installfile_messages

} // namespace shared
