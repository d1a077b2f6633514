// Fixed control ids of the uninstaller's window Mfrm (GetDlgCtrlID), for
// tools and tests.
#pragma once

#include "shared/platform/Forms.h"

namespace uninstaller::mfrm {

using platform::ControlId;

inline constexpr ControlId Label1 = 101;
inline constexpr ControlId Image1 = 102;

// The icon resource the window and Image1 show.
inline constexpr int kProgramIcon = 1;

} // namespace uninstaller::mfrm
