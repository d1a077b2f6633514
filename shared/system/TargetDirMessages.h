// Every text the target directory check shows the user; all under the title "Setup".
#pragma once

#include <string>

namespace shared {

namespace targetdir_messages {

inline const std::string kTitle = "Setup";

inline const std::string kForbiddenChars =
    "A directory name must not contain the following chars:\n<|>\"/*?";

inline const std::string kWrongDriveType = "Sorry, you can install on a hard disk, floppy or network drive only !";

inline std::string askCreate(const std::string& path) {
    return "The directory '" + path + "' does not exist, do you want Setup to create it ?";
}

inline std::string askOverwrite(const std::string& path) {
    return "The directory '" + path +
           "' already exists. When installing there files may be overwritten, do you want to continue ?";
}

inline std::string notValid(const std::string& path) {
    return "Sorry, " + path +
           " is not a valid directory !\nPossible errors could be:\n-the drive name is invalid\n"
           "-the drive is write-protected\n-you have no write access for the drive\n"
           "Please enter an other installation directory.";
}

} // namespace targetdir_messages

} // namespace shared
