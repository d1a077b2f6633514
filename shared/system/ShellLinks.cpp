/*
 * Turns a script's folder texts into paths below the Start-menu programs folder or on the desktop,
 * for one user or for all users, and creates, removes and measures the shortcuts and folders
 * there. folderLevels is the common step: it picks the special folder to start from and splits the
 * text into checked level names, and each public call builds its paths from that result. Length
 * checks count UTF-16 units and show a message through refuse before anything is written.
 */
#include "shared/system/ShellLinks.h"

#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"
#include "shared/system/DirectoryCreation.h"
#include "shared/system/ShellLinksMessages.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace shared {

namespace msg = shelllinks_messages;

namespace {

// The length of a UTF-8 text in UTF-16 units, as the system counts a path:
// one per character, two for one beyond the Basic Multilingual Plane (a
// four-byte sequence).
std::size_t systemLength(const std::string& text) {
    std::size_t length = 0;
    // Counts each byte that is not a continuation byte (10xxxxxx) once, plus one more for a lead
    // byte of 0xF0 or above: a two-byte character counts 1, a four-byte one 2.
    for (unsigned char c : text) length += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    return length;
}

void refuse(platform::Machine& machine, const std::string& text) {
    machine.messages.show(text, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, msg::title());
}

// A single name that cannot leave its folder or name a stream or device path.
bool isPlainName(const std::string& name) {
    // Refusing "." and ".." keeps a level or link name from stepping out of its folder; control
    // bytes and the characters Windows forbids in names are refused too, ':' among them.
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

std::optional<std::string> specialFolderPath(platform::Machine& machine, int csidl) {
    auto path = machine.shell.specialFolder(csidl);
    if (!path) return std::nullopt;
    // The shell may hand back its whole buffer, so everything from the first NUL on is dropped,
    // then trailing backslashes; a path that is then empty counts as unavailable.
    if (auto nul = path->find('\0'); nul != std::string::npos) path->resize(nul);
    *path = shared::withoutTrailingBackslashes(std::move(*path));
    if (path->empty()) return std::nullopt;
    return path;
}

// Where a folder text leads: the special folder it starts from and the
// names of the levels below it.
struct FolderLevels {
    std::string base;  // no trailing "\"
    std::vector<std::string> names;
    bool desktop = false;
};

std::optional<FolderLevels> folderLevels(platform::Machine& machine, const std::string& folderText,
                                         LinkOwner owner) {
    const bool allUsers = owner == LinkOwner::AllUsers;
    std::string folder = folderText;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    folder = shared::withoutTrailingBackslashes(std::move(folder));
    // The comparison comes after '/' became '\' and trailing backslashes went, so "../../desktop/"
    // matches as well; this is the only text that reaches the desktop, and it has no levels below
    // it.
    if (shared::equalsIgnoringCase(folder, "..\\..\\Desktop")) {
        auto desktop = specialFolderPath(machine, allUsers ? kSpecialFolderCommonDesktop : kSpecialFolderDesktop);
        if (!desktop) return std::nullopt;
        return FolderLevels{*desktop, {}, true};
    }

    auto path = specialFolderPath(machine, allUsers ? kSpecialFolderCommonPrograms : kSpecialFolderPrograms);
    if (!path) return std::nullopt;
    FolderLevels levels{*path, {}, false};
    std::size_t start = 0;
    // The <= lets the last part be read. An empty text yields one empty part, which is skipped,
    // leaving the programs folder with no levels; "\Demo\Sub" gives the names Demo and Sub.
    while (start <= folder.size()) {
        auto end = folder.find('\\', start);
        if (end == std::string::npos) end = folder.size();
        std::string part = folder.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;  // "\Demo", "a\\b", "a\.\b"
        // A ".." part, or a part with a forbidden character, refuses the whole text instead of
        // being skipped.
        if (!isPlainName(part)) return std::nullopt;
        levels.names.push_back(std::move(part));
    }
    return levels;
}

} // namespace

IconLocation IconLocation_Parse(const std::string& text) {
    // Only the last comma counts, and only when 1 to 9 digits, optionally after '-', follow it:
    // "app.exe,-5" gives app.exe and -5, while "a,b.ico" or "x," stays whole with index 0.
    const std::size_t comma = text.rfind(',');
    if (comma == std::string::npos) return {text, 0};
    const std::string number = text.substr(comma + 1);
    const std::size_t digits = !number.empty() && number[0] == '-' ? 1 : 0;
    // At most 9 digits: the index stays an int.
    if (number.size() == digits || number.size() - digits > 9 ||
        number.find_first_not_of("0123456789", digits) != std::string::npos)
        return {text, 0};
    int index = 0;
    for (std::size_t i = digits; i < number.size(); ++i) index = index * 10 + (number[i] - '0');
    return {text.substr(0, comma), digits ? -index : index};
}

std::optional<std::string> ShellLink_FolderPath(platform::Machine& machine, const std::string& folderText,
                                                LinkOwner owner) {
    auto levels = folderLevels(machine, folderText, owner);
    if (!levels) return std::nullopt;
    std::string path = levels->base;
    for (const std::string& name : levels->names) path += '\\' + name;
    return path;
}

bool ShellLink_FolderFits(platform::Machine& machine, const std::string& folderPath) {
    if (systemLength(folderPath) <= kShellFolderPathLimit) return true;
    refuse(machine, msg::folderTooLong(folderPath));
    return false;
}

bool ShellLink_CreateFolder(platform::Machine& machine, const std::string& folderText, LinkOwner owner) {
    auto levels = folderLevels(machine, folderText, owner);
    // The special folder itself must already exist, so neither the programs folder nor the desktop
    // is made here; the full length is checked, with its message, before any level is created.
    if (!levels || !Directory_Exists(machine, levels->base)) return false;
    if (auto folder = ShellLink_FolderPath(machine, folderText, owner);
        !folder || !ShellLink_FolderFits(machine, *folder))
        return false;
    std::string path = levels->base;
    for (const std::string& name : levels->names) {
        path += '\\' + name;
        // Levels are made parents first, and existing ones are kept; the first level that cannot
        // be made ends the call with false.
        if (!Directory_Exists(machine, path) && !machine.files.createDirectory(path)) return false;
    }
    return true;
}

void ShellLink_RemoveEmptyFolders(platform::Machine& machine, const std::string& folderText, LinkOwner owner) {
    auto levels = folderLevels(machine, folderText, owner);
    // The desktop has no levels of its own, and with no names the loop below never runs, so the
    // special folder itself is never removed.
    if (!levels || levels->desktop) return;
    std::vector<std::string> paths;
    std::string path = levels->base;
    for (const std::string& name : levels->names) paths.push_back(path += '\\' + name);
    // Deepest first; the first that is missing or still holds something
    // keeps the ones above it.
    for (auto level = paths.rbegin(); level != paths.rend(); ++level)
        if (!Directory_Exists(machine, *level) || !machine.files.removeDirectory(*level)) return;
}

std::optional<std::string> ShellLink_Path(platform::Machine& machine, const std::string& folder,
                                          const std::string& linkName, LinkOwner owner) {
    if (!isPlainName(linkName)) return std::nullopt;
    auto path = ShellLink_FolderPath(machine, folder, owner);
    if (!path) return std::nullopt;
    // Folder "Demo" and name "App" give <programs>\Demo\App.lnk; the suffix is added here, so
    // linkName comes without it.
    return *path + '\\' + linkName + ".lnk";
}

bool ShellLink_Create(platform::Machine& machine, const std::string& folder, const std::string& linkName,
                      const std::string& target, const platform::ShellLinkDetails& details, LinkOwner owner) {
    auto folderPath = ShellLink_FolderPath(machine, folder, owner);
    auto linkPath = ShellLink_Path(machine, folder, linkName, owner);
    // The folder is not created here: without an earlier ShellLink_CreateFolder the call fails
    // with no message.
    if (!folderPath || !linkPath || !Directory_Exists(machine, *folderPath)) return false;
    // A target that is too long is refused with the same message, which names the link path.
    if (systemLength(*linkPath) > kShellLinkPathLimit || systemLength(target) > kShellLinkPathLimit) {
        refuse(machine, msg::linkTooLong(*linkPath));
        return false;
    }
    return machine.shell.writeShellLink(*linkPath, target, details);
}

bool ShellLink_Remove(platform::Machine& machine, const std::string& folder, const std::string& linkName,
                      LinkOwner owner) {
    auto linkPath = ShellLink_Path(machine, folder, linkName, owner);
    if (!linkPath) return false;
    // Hidden or system link files are deleted as well: they are still ours.
    auto a = machine.files.attributes(*linkPath);
    // A missing path, or a folder bearing the link's name, gives false and deletes nothing.
    if (!a || a->directory) return false;
    return machine.files.deleteFile(*linkPath);
}

} // namespace shared
