// The design-time layout of the wizard form Mfrm: every control at its
// twips position with its caption, font and state.
#pragma once

#include "shared/platform/FormLayout.h"

namespace client {

platform::FormSpec MfrmLayout();

} // namespace client
