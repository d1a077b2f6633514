// Texts the wizard's message boxes share. Every box the wizard itself opens
// is titled kSetupTitle; a box opened without a title (by the readers and
// checks it calls) carries the program's title instead, "setupclient", from
// its resource (see win32/ProgramTitle.h).
#pragma once

namespace client::mfrm {

inline constexpr char kSetupTitle[] = "Setup";

// The setup directory is write-protected (or holds a script of its own) and
// no folder of the setup's own can be made in the temporary folder.
inline constexpr char kNoWorkFolderText[] =
    "Sorry, Setup cannot unpack its files: neither the current directory nor the temporary folder can be "
    "used.";

} // namespace client::mfrm
