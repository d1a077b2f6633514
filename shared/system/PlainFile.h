// What counts as an existing file for the programs: the path is not empty,
// does not end with "\", and names something that is neither a directory nor
// hidden nor a system file.
#pragma once

#include "shared/platform/Platform.h"

#include <string>

bool File_IsPlain(platform::FileSystem& files, const std::string& path);
