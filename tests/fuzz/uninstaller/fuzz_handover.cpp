// The hand-over text the uninstaller's copy reads from its environment
// (HandOver_Parse) on any text: no crash; what it accepts has both numbers
// and a program file in a folder, is written back by HandOver_Format to a
// text that reads the same, and gives the copy the started program's
// folder and name.
#include "uninstaller/SelfRemoval.h"

#include "shared/base/PathText.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto handOver = uninstaller::HandOver_Parse(text);
    if (!handOver) return 0;
    if (handOver->launcher == 0 || handOver->resultPipe == 0) std::abort();
    const std::string& program = handOver->originalProgram;
    if (shared::directoryOfPath(program).empty() || shared::fileNameOfPath(program).empty()) std::abort();
    // The path is the text's last field (before the caller's folder, after
    // a "|"), taken as it stands.
    const std::string fields = text.substr(0, std::min(text.find('|'), text.size()));
    if (fields.size() < program.size() || fields.compare(fields.size() - program.size(), program.size(), program) != 0)
        std::abort();

    const auto again = uninstaller::HandOver_Parse(uninstaller::HandOver_Format(*handOver));
    if (!again || !(*again == *handOver)) std::abort();

    const platform::ProgramInfo copy{"C:\\Users\\user\\AppData\\Local\\Temp", "Un_A1B2", "Uninstall", "/S"};
    const platform::ProgramInfo original = uninstaller::HandOver_OriginalProgram(copy, program);
    // The copy keeps its own title and arguments, takes the started
    // program's folder (as the system gives one: "C:\" keeps its "\",
    // others have none) and the program's name without its extension.
    if (original.applicationTitle != copy.applicationTitle || original.commandLineTail != copy.commandLineTail)
        std::abort();
    const std::string folder = shared::directoryOfPath(program);
    if (folder != original.directory + "\\" && folder != original.directory) std::abort();
    if (folder == original.directory && !(folder == "\\" || (folder.size() == 3 && folder[1] == ':'))) std::abort();
    const std::string fileName = shared::fileNameOfPath(program);
    if (fileName != original.baseName && !fileName.starts_with(original.baseName + ".")) std::abort();
    return 0;
}
