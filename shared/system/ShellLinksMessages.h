// Every text the shortcut module shows the user; all under the title "Setup".
#pragma once

#include "shared/texts/Texts.h"

#include <string>

namespace shared {

namespace shelllinks_messages {

inline std::string title() { return texts::Text(texts::TextId::MessageTitle); }
inline std::string linkTooLong(const std::string& linkPath) {
    return texts::Say(texts::TextId::MessageLinkTooLong, {{"path", linkPath}});
}
inline std::string folderTooLong(const std::string& folderPath) {
    return texts::Say(texts::TextId::MessageFolderTooLong, {{"path", folderPath}});
}

} // namespace shelllinks_messages

} // namespace shared
