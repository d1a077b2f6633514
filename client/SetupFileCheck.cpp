/*
 * Locates the setup program's own file from the process's directory and base name, runs the pack
 * checks on it, and reports a damaged file in one message box. The same path also serves to read
 * the texts the file carries and make them the ones in use.
 */
#include "client/SetupFileCheck.h"

#include "client/pack/CarriedTexts.h"
#include "client/pack/PackChecks.h"
#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"

namespace client {

std::string Setup_ProgramFilePath(const platform::ProgramInfo& program) {
    std::string path = shared::withBackslash(program.directory) + program.baseName;
    // Names shorter than four characters always get the suffix; the comparison is upper-cased, so
    // "setup" becomes "setup.EXE" while "Setup.exe" is kept as it is.
    if (path.size() < 4 || shared::toUpper(path.substr(path.size() - 4)) != ".EXE") path += ".EXE";
    return path;
}

bool Setup_SetupFileIsWhole(platform::Machine& machine) {
    const std::string path = Setup_ProgramFilePath(machine.processes.program());
    // Only the Damaged state fails; every other state of the check counts as whole.
    return pack::Pack_Verify(machine.files, path).state != pack::PackState::Damaged;
}

bool Setup_VerifySetupFile(platform::Machine& machine) {
    if (Setup_SetupFileIsWhole(machine)) return true;
    // Shown with a fixed "Setup" title and an Ok button only; ending the program is left to the
    // caller.
    machine.messages.show(kSetupFileDamagedText, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                          "Setup");
    return false;
}

void Setup_LoadCarriedTexts(platform::Machine& machine) {
    const std::string path = Setup_ProgramFilePath(machine.processes.program());
    pack::CarriedTexts_Apply(pack::CarriedTexts_Read(machine.files, path));
}

} // namespace client
