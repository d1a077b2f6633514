/*
 * Asks the shell's folder browser for a folder and tidies the returned text.
 */
#include "shared/system/FolderBrowse.h"

namespace shared {

std::string Folder_Browse(platform::Machine& machine, const std::string& title) {
    std::string path = machine.shell.browseForFolder(title);
    // Cutting at the first NUL drops anything after it.
    if (auto nul = path.find('\0'); nul != std::string::npos) path.resize(nul);
    // Drops one trailing "\"; e.g. "D:\" becomes "D:".
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

} // namespace shared
