// The text form of an install script (ScriptText_Parse, setupmaker's
// script-build) on any text: no crash; the parser takes only the canonical
// form, so a text it accepts is what ScriptText_Format writes for the
// script it read, byte for byte; script-build takes the texts the parser
// takes, and the InstallFile it writes reads back as that script
// and dumps (script-dump) as the same text.
#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryMachine.h"
#include "tool/Command.h"
#include "tool/ScriptText.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    shared::InstallScript script;
    shared::TextForm form = shared::TextForm::Utf8;
    std::string error;
    const bool parsed = ScriptText_Parse(text, script, form, error);
    if (parsed && ScriptText_Format(script, form) != text) std::abort();
    // A refusal names its line, but for a text with none.
    if (!parsed && error.rfind("line ", 0) != 0 && !(text.empty() && !error.empty())) std::abort();

    // What script-build does with a text it takes; a text refused is
    // refused by script-build with the same parser before anything is written.
    if (!parsed) return 0;
    fakes::MemoryMachine m;
    m.files.addFile("C:\\work\\log.txt", text);
    platform::Machine machine = m.machine();
    std::ostringstream out, err;
    tool::Context context{machine, out, err};
    const int built = tool::RunTool(context, {"script-build", "C:\\work\\log.txt", "C:\\work\\Install.dat"});
    if (built != tool::kExitOk) std::abort();

    shared::InstallScript written;
    if (shared::InstallFile_Read(machine, "C:\\work\\Install.dat", written) != shared::InstallFileStatus::Ok)
        std::abort();
    if (!(written == script)) std::abort();
    std::ostringstream dumped, dumpErr;
    tool::Context dumpContext{machine, dumped, dumpErr};
    if (tool::RunTool(dumpContext, {"script-dump", "C:\\work\\Install.dat"}) != tool::kExitOk) std::abort();
    if (dumped.str() != text) std::abort();
    return 0;
}
