// The setup program's check of its own file, made at start before any
// window or file: a setup file that was damaged or cut off on its way (a
// broken download, a bad medium) is refused whole instead of installing
// something broken.
#pragma once

#include "shared/platform/Platform.h"

#include <string>

namespace client {

inline constexpr char kSetupFileDamagedText[] = "The setup file is damaged or incomplete. Please download it again.";

// The setup program's own file: its directory and base name, with ".EXE"
// added when the name lacks it.
std::string Setup_ProgramFilePath(const platform::ProgramInfo& program);

// Whether the pack the setup file carries passes its checks (a pack without
// check records passes when it is not visibly cut off; no pack passes too).
bool Setup_SetupFileIsWhole(platform::Machine& machine);

// The check with its message: when it fails, one box says so and the result
// is false; the caller then ends the program with SetupExitCode::SetupFileDamaged.
bool Setup_VerifySetupFile(platform::Machine& machine);

// Makes the words the setup file carries the ones in use (its texts, its
// licence, its version: client/pack/CarriedTexts.h). Called once the file
// passed its check and before the wizard's window is made, whose controls
// start with them.
void Setup_LoadCarriedTexts(platform::Machine& machine);

} // namespace client
