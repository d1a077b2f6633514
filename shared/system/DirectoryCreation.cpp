#include "shared/system/DirectoryCreation.h"

#include "shared/system/Paths.h"

namespace shared {

namespace {

struct DepthReset {
    DirectoryCreationDepth& depth;
    ~DepthReset() { depth.value = 0; }
};

} // namespace

bool Directory_Exists(platform::Machine& machine, const std::string& path) {
    if (path.empty()) return false;
    auto a = machine.files.attributes(path);
    return a && a->directory;
}

bool Directory_CreateRecursive(platform::Machine& machine, DirectoryCreationDepth& depth, const std::string& pathIn,
                               std::vector<std::string>* created) {
    // Every return, also from a nested call, sets the depth back to 0: so the
    // limit counts one chain of nested calls only.
    DepthReset reset{depth};
    if (pathIn.empty()) return false;
    if (Directory_Exists(machine, pathIn)) return true;
    if (depth.value >= kDirectoryCreationMaxDepth) return false;
    ++depth.value;

    std::string path = pathIn;
    if (path.back() == '\\') path.pop_back();
    for (;;) {
        std::string parent = Path_GetParent(path);
        if (Directory_Exists(machine, parent)) {
            if (!machine.files.createDirectory(path)) return false;
            if (created) created->push_back(path + '\\');
            return true;
        }
        if (!Directory_CreateRecursive(machine, depth, parent, created)) return false;
        // The parent was reported created; if it still cannot be seen (a
        // path the system spells differently), stop instead of looping.
        if (!Directory_Exists(machine, parent)) return false;
    }
}

} // namespace shared
