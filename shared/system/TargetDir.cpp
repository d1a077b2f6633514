#include "shared/system/TargetDir.h"

#include "shared/system/DriveType.h"
#include "shared/system/Paths.h"
#include "shared/system/TargetDirMessages.h"

namespace shared {

namespace msg = targetdir_messages;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

namespace {

void warn(platform::Machine& machine, const std::string& text) {
    machine.messages.show(text, MessageButtons::Ok, MessageIcon::Exclamation, msg::kTitle);
}

bool ask(platform::Machine& machine, const std::string& text) {
    return machine.messages.show(text, MessageButtons::YesNo, MessageIcon::Question, msg::kTitle) ==
           MessageResult::Yes;
}

bool hasValidForm(const std::string& path) {
    if (path.size() < 3) return false;
    return path.compare(1, 2, ":\\") == 0 || path.compare(0, 2, "\\\\") == 0;
}

} // namespace

bool TargetDir_Validate(platform::Machine& machine, DirectoryCreationDepth& depth, const std::string& pathIn,
                        std::vector<std::string>* created) {
    std::string path = pathIn;
    path = shared::withBackslash(std::move(path));

    if (hasValidForm(path)) {
        if (path.find_first_of("<|>*\"/?") != std::string::npos) {
            warn(machine, msg::kForbiddenChars);
            return false;
        }
        auto type = Drive_GetTypeName(machine, Path_GetRoot(path));
        if (type != "hd" && type != "network" && type != "removable") {
            warn(machine, msg::kWrongDriveType);
            return false;
        }
        if (Directory_Exists(machine, path)) return ask(machine, msg::askOverwrite(path));
        if (!ask(machine, msg::askCreate(path))) return false;
        if (Directory_CreateRecursive(machine, depth, path, created)) return true;
    }
    warn(machine, msg::notValid(path));
    return false;
}

} // namespace shared
