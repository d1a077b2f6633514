// The layout of the uninstaller's progress window.
#pragma once

#include "shared/platform/FormLayout.h"

namespace uninstaller {

platform::FormSpec MfrmLayout();

} // namespace uninstaller
