/*
 * Tells whether a path names an existing file that is visible and not a system file.
 */
#include "shared/system/PlainFile.h"

bool File_IsPlain(platform::FileSystem& files, const std::string& path) {
    if (path.empty() || path.back() == '\\') return false;
    auto a = files.attributes(path);
    return a && !a->directory && !a->hidden && !a->system;
}
