// Sizes as the install page shows them.
#pragma once

#include "shared/platform/Platform.h"

#include <string>

namespace shared {

// Below 1024: "512 bytes". Up to 1048576: kilobytes rounded (halves away from
// zero), "1024 KB". Above: kilobytes rounded and grouped in thousands with the
// user's separator, "1,953 KB". Empty when the size cannot be written (not a
// finite number).
std::string Size_FormatText(platform::Machine& machine, double size);

} // namespace shared
