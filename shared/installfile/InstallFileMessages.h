// Every text that the InstallFile reader and writer show the user.
#pragma once

#include "shared/texts/Texts.h"

#include <string>

namespace shared {

namespace installfile_messages {

inline std::string readNotFound(const std::string& path) {
    return texts::Say(texts::TextId::MessageInstallFileNotFound, {{"path", path}});
}

inline std::string notAnInstallFile(const std::string& path) {
    return texts::Say(texts::TextId::MessageInstallFileNotValid, {{"path", path}});
}

// No closing apostrophe after the path: the text has always been like this.
inline std::string writeFailed(const std::string& path) {
    return texts::Say(texts::TextId::MessageInstallFileNotWritten, {{"path", path}});
}

} // namespace installfile_messages

} // namespace shared
