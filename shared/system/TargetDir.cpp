#include "shared/system/TargetDir.h"

#include "shared/system/DriveType.h"
#include "shared/system/Paths.h"
#include "shared/system/TargetDirMessages.h"
#include "shared/base/WindowsNames.h"

namespace shared {

namespace msg = targetdir_messages;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

namespace {

void warn(platform::Machine& machine, const std::string& text) {
    machine.messages.show(text, MessageButtons::Ok, MessageIcon::Exclamation, msg::title());
}

bool ask(platform::Machine& machine, const std::string& text) {
    return machine.messages.show(text, MessageButtons::YesNo, MessageIcon::Question, msg::title()) ==
           MessageResult::Yes;
}

bool hasValidForm(const std::string& path) {
    if (path.size() < 3) return false;
    return path.compare(1, 2, ":\\") == 0 || path.compare(0, 2, "\\\\") == 0;
}

// A folder of its own below a root, named as Windows will name it: a drive
// or share root is the home of everything else on it (removing the
// application would clear it), "." and ".." steps would make the folder the
// log records differ from the one the files go to, and a device name opens
// the device.
bool namesOwnFolder(const std::string& path) {
    const std::string root = Path_GetRoot(path);
    if (root.empty() || path.size() <= root.size()) return false;
    std::size_t begin = root.size();
    while (begin < path.size()) {
        const std::size_t end = path.find('\\', begin);
        const std::string part = path.substr(begin, end - begin);
        if (isDotPart(part) || namesDevice(part)) return false;
        begin = end + 1;
    }
    return true;
}

// Levels made for a folder that then could not be finished go again,
// deepest first, so that a refused folder leaves nothing behind.
void removeLevels(platform::Machine& machine, const std::vector<std::string>& levels) {
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        machine.files.removeDirectory(withoutTrailingBackslashes(*level));
}

} // namespace

bool TargetDir_Validate(platform::Machine& machine, DirectoryCreationDepth& depth, const std::string& pathIn,
                        std::vector<std::string>* created) {
    std::string path = pathIn;
    path = shared::withBackslash(std::move(path));

    if (hasValidForm(path)) {
        if (path.find_first_of("<|>*\"/?") != std::string::npos) {
            warn(machine, msg::forbiddenChars());
            return false;
        }
        auto type = Drive_GetTypeName(machine, Path_GetRoot(path));
        if (type != "hd" && type != "network" && type != "removable") {
            warn(machine, msg::wrongDriveType());
            return false;
        }
        if (namesOwnFolder(path)) {
            if (Directory_Exists(machine, path)) return ask(machine, msg::askOverwrite(path));
            if (!ask(machine, msg::askCreate(path))) return false;
            std::vector<std::string> made;
            if (Directory_CreateRecursive(machine, depth, path, &made)) {
                if (created) created->insert(created->end(), made.begin(), made.end());
                return true;
            }
            removeLevels(machine, made);
        }
    }
    warn(machine, msg::notValid(path));
    return false;
}

} // namespace shared
