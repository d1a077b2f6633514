// script-dump and script-build: an InstallFile (Install.dat, Uninstall.dat)
// to its text form and back (the form is described in tool/ScriptText.h).
#include "shared/installfile/InstallFile.h"
#include "tool/Command.h"
#include "tool/FileBytes.h"
#include "tool/ScriptText.h"

#include <ostream>

using namespace shared;

namespace {

// Takes exactly one argument, the InstallFile path. It prints the file's text in the same text
// form the reader found, and returns the failure code for every status other than Ok.
int dump(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1) return tool::UsageError(context, "script-dump");
    const std::string& path = args[0];
    InstallScript script;
    TextForm form = TextForm::Utf8;
    // The reader overwrites `form` with the form it detected, so the Utf8 set above only matters
    // until then. ScriptText_Format then prints the text in that detected form.
    switch (InstallFile_Read(context.machine, path, script, &form)) {
    case InstallFileStatus::Ok:
        context.out << ScriptText_Format(script, form);
        return tool::kExitOk;
    case InstallFileStatus::NotFound:
    case InstallFileStatus::NotAnInstallFile:
        break;  // the reader's own message is already on stderr
    case InstallFileStatus::CutShort:
        tool::ReportFailure(context, "script-dump",
                            path + ": damaged: a record is cut short or holds an impossible length");
        break;
    case InstallFileStatus::TextNotUtf8:
        tool::ReportFailure(context, "script-dump",
                            path + ": damaged: it is marked UTF-8, but a record holds a text that is not UTF-8");
        break;
    // 32767 is the largest count a signed 16-bit number can hold; the message reports it as a list
    // too long for the programs to read in full.
    case InstallFileStatus::ListFull:
        tool::ReportFailure(context, "script-dump",
                            path + ": more than 32767 records of one kind; the programs would drop the rest");
        break;
    }
    return tool::kExitFailure;
}

// Takes the text path and then the output path. Each check runs before anything is written, so any
// failure leaves OUT untouched.
int build(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 2) return tool::UsageError(context, "script-build");
    const std::string& textPath = args[0];
    const std::string& outPath = args[1];

    const auto bytes = tool::ReadInputFile(context, "script-build", textPath);
    if (!bytes) return tool::kExitFailure;
    const std::string text(bytes->begin(), bytes->end());

    InstallScript script;
    TextForm form = TextForm::Utf8;
    std::string error;
    // Parsing fills both `script` and `form`, and `form` later picks the serializer. On failure
    // `error` holds the parser's message.
    if (!ScriptText_Parse(text, script, form, error))
        return tool::ReportFailure(context, "script-build", textPath + ": " + error);
    // Refuses an OUT that conflicts with the input text file, so the text cannot be written over
    // by its own output.
    if (const auto conflict = tool::OutputConflict(context.machine.files, outPath, {{"the text", textPath}}))
        return tool::ReportFailure(context, "script-build", *conflict + "; nothing written");
    // UTF-8 serialization always yields bytes. The code page 1252 serializer yields nothing when
    // some character has no byte in that code page.
    const auto fileBytes = form == TextForm::Utf8 ? std::optional(InstallFile_Serialize(script))
                                                  : InstallFile_SerializeCodePage1252(script);
    if (!fileBytes)
        return tool::ReportFailure(context, "script-build",
                                   textPath + ": a text holds a character that code page 1252 has no byte for");
    // Only reached once the script has been fully serialized, so a failed parse or encoding never
    // replaces an existing OUT.
    if (!tool::WriteFileReplacing(context.machine.files, outPath, *fileBytes))
        return tool::ReportFailure(context, "script-build", "cannot write '" + outPath + "'");
    return tool::kExitOk;
}

// These namespace-scope objects register each command's name, arguments, description, handler and
// usage example when they are constructed.
const tool::RegisterCommand dumpCommand{
    {"script-dump", "FILE", "prints an InstallFile (Install.dat, Uninstall.dat) as text, one record per line", &dump,
     "setupmaker script-dump Uninstall.dat > log.txt"}};
const tool::RegisterCommand buildCommand{
    {"script-build", "TEXTFILE OUT", "writes the InstallFile OUT from the text form that script-dump prints", &build,
     "setupmaker script-build log.txt Install.dat"}};

} // namespace
