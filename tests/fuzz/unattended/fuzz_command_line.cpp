// The command line of both programs (CommandLine_Parse) on any text, as the
// setup program (with /D= and /DOWNGRADE) and as the uninstaller reads it:
// no crash; a valid line's values are never empty; the uninstaller's
// switches are a part of the setup program's, read alike; and what a valid
// line says, written again as a caller that passes a list of arguments
// writes it, reads back the same.
#include "shared/unattended/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using shared::CommandLine;

namespace {

// One argument as the system's rule for splitting a command line reads it
// back: in quotes, a backslash run before a quote doubled and the quote
// escaped, a run before the closing quote doubled.
std::string quotedArgument(const std::string& argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') out.append(2 * backslashes + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

// The switch quoted whole, its value in quotes of its own: the parser drops
// one pair around a value, so any value comes back as it was.
std::string valueSwitch(const std::string& name, const std::string& value) {
    return quotedArgument(name + "=\"" + value + "\"");
}

std::string written(const CommandLine& line) {
    std::string out;
    if (line.silent) out += "/S ";
    if (line.allowDowngrade) out += "/downgrade ";
    if (line.logPath) out += valueSwitch("/Log", *line.logPath) + " ";
    if (line.targetDir) out += valueSwitch("/D", *line.targetDir);
    return out;
}

bool same(const CommandLine& a, const CommandLine& b) {
    return a.silent == b.silent && a.allowDowngrade == b.allowDowngrade && a.logPath == b.logPath &&
           a.targetDir == b.targetDir && a.error == b.error;
}

void check(const std::string& arguments, bool acceptsTargetDir) {
    const CommandLine line = shared::CommandLine_Parse(arguments, acceptsTargetDir);
    if (!line.valid()) {
        return;
    }
    if (line.logPath && line.logPath->empty()) std::abort();
    if (line.targetDir && line.targetDir->empty()) std::abort();
    if (!acceptsTargetDir && (line.targetDir || line.allowDowngrade)) std::abort();

    const CommandLine again = shared::CommandLine_Parse(written(line), acceptsTargetDir);
    if (!same(line, again)) std::abort();

    // Whatever the uninstaller accepts, the setup program reads alike.
    if (!acceptsTargetDir && !same(line, shared::CommandLine_Parse(arguments, true))) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string arguments(reinterpret_cast<const char*>(data), size);
    check(arguments, true);
    check(arguments, false);
    return 0;
}
