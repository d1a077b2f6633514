// Every text the target directory check shows the user; all under the title "Setup".
#pragma once

#include "shared/texts/Texts.h"

#include <string>

namespace shared {

namespace targetdir_messages {

using texts::TextId;

inline std::string title() { return texts::Text(TextId::MessageTitle); }
inline std::string forbiddenChars() { return texts::Text(TextId::MessageForbiddenChars); }
inline std::string wrongDriveType() { return texts::Text(TextId::MessageWrongDriveType); }
inline std::string askCreate(const std::string& path) { return texts::Say(TextId::MessageCreateDirectory, {{"path", path}}); }
inline std::string askOverwrite(const std::string& path) {
    return texts::Say(TextId::MessageDirectoryExists, {{"path", path}});
}
inline std::string notValid(const std::string& path) {
    return texts::Say(TextId::MessageNotValidDirectory, {{"path", path}});
}

} // namespace targetdir_messages

} // namespace shared
