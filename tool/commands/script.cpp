// script-dump and script-build: an InstallFile (Install.dat, Uninstall.dat)
// to its text form and back (the form is described in tool/ScriptText.h).
#include "shared/installfile/InstallFile.h"
#include "tool/Command.h"
#include "tool/ScriptText.h"

#include <ostream>

using namespace shared;

namespace {

int dump(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1) return tool::UsageError(context, "script-dump");
    const std::string& path = args[0];
    InstallScript script;
    switch (InstallFile_Read(context.machine, path, script)) {
    case InstallFileStatus::Ok:
        context.out << ScriptText_Format(script);
        return tool::kExitOk;
    case InstallFileStatus::NotFound:
    case InstallFileStatus::NotAnInstallFile:
        break;  // the reader's own message is already on stderr
    case InstallFileStatus::CutShort:
        context.err << "setupmaker script-dump: " << path
                    << ": damaged: a record is cut short or holds an impossible length\n";
        break;
    case InstallFileStatus::ListFull:
        context.err << "setupmaker script-dump: " << path
                    << ": more than 32767 records of one kind; the programs would drop the rest\n";
        break;
    }
    return tool::kExitFailure;
}

int build(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 2) return tool::UsageError(context, "script-build");
    const std::string& textPath = args[0];
    const std::string& outPath = args[1];

    auto file = context.machine.files.openRead(textPath);
    if (!file) {
        context.err << "setupmaker script-build: cannot read '" << textPath << "'\n";
        return tool::kExitFailure;
    }
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    if (file->readAt(0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}) != text.size()) {
        context.err << "setupmaker script-build: cannot read '" << textPath << "'\n";
        return tool::kExitFailure;
    }
    file.reset();

    InstallScript script;
    std::string error;
    if (!ScriptText_Parse(text, script, error)) {
        context.err << "setupmaker script-build: " << textPath << ": " << error << '\n';
        return tool::kExitFailure;
    }
    // On failure the writer's own message is already on stderr.
    return InstallFile_Write(context.machine, outPath, script) ? tool::kExitOk : tool::kExitFailure;
}

const tool::RegisterCommand dumpCommand{
    {"script-dump", "FILE", "prints an InstallFile (Install.dat, Uninstall.dat) as text, one record per line", &dump,
     "setupmaker script-dump Uninstall.dat > log.txt"}};
const tool::RegisterCommand buildCommand{
    {"script-build", "TEXTFILE OUT", "writes the InstallFile OUT from the text form that script-dump prints", &build,
     "setupmaker script-build log.txt Install.dat"}};

} // namespace
