// The extractor's window as a table of controls for the forms layer: the
// label l1, the text box t1 and the button c1 ("Ok").
#pragma once

#include "shared/platform/FormLayout.h"

namespace pack {

platform::FormSpec SPACKCfrm_Layout();

} // namespace pack
