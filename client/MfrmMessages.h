// Texts the wizard's message boxes share. Every box the wizard itself opens
// is titled kSetupTitle; a box opened without a title (by the readers and
// checks it calls) carries the program's title instead, "setupclient", from
// its resource (see win32/ProgramTitle.h).
#pragma once

namespace client::mfrm {

inline constexpr char kSetupTitle[] = "Setup";

} // namespace client::mfrm
