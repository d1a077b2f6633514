// Every text the shortcut module shows the user; all under the title "Setup".
#pragma once

#include <string>

namespace shared {

namespace shelllinks_messages {

inline constexpr char kTitle[] = "Setup";

inline std::string linkTooLong(const std::string& linkPath) {
    return "The short cut '" + linkPath +
           "' cannot be created: its path, or the path of the file it starts, is longer than the 259 characters "
           "Windows allows for short cuts.";
}

inline std::string folderTooLong(const std::string& folderPath) {
    return "The start menu folder '" + folderPath +
           "' cannot be created: its path is longer than the 247 characters Windows allows for start menu folders.";
}

} // namespace shelllinks_messages

} // namespace shared
