#include "shared/unattended/CommandLine.h"

#include "shared/base/TextCase.h"

#include <utility>

namespace shared {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmedEnd(std::string text) {
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string withoutSurroundingQuotes(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

// One argument that begins with a quote, read from `i` to the next blank
// outside quotes the way Windows programs split their command line: quotes
// open and close, and backslashes before a quote are halved (an odd one
// left over makes the quote a plain character). Callers that pass a list
// of arguments write a switch with blanks so: "/D=C:\My Apps\X". `closed`
// is false when a quote stays open at the end of the line.
std::string quotedArgument(const std::string& arguments, std::size_t& i, bool& closed) {
    std::string text;
    bool inQuotes = false;
    const std::size_t n = arguments.size();
    while (i < n && (inQuotes || !isBlank(arguments[i]))) {
        std::size_t backslashes = 0;
        while (i < n && arguments[i] == '\\') ++backslashes, ++i;
        if (i < n && arguments[i] == '"') {
            text.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) text += '"';
            else inQuotes = !inQuotes;
            ++i;
        } else {
            text.append(backslashes, '\\');
            if (i < n && (inQuotes || !isBlank(arguments[i]))) text += arguments[i++];
        }
    }
    closed = !inQuotes;
    return text;
}

enum class Switch { Silent, Downgrade, Folder, Log, Unknown };

// Which switch a name stands for; the same rules whether the switch stands
// in quotes or not.
Switch switchNamed(const std::string& word, bool hasValue, bool acceptsTargetDir) {
    const std::string name = toUpper(word);
    if (hasValue) {
        if (acceptsTargetDir && name == "/D") return Switch::Folder;
        if (name == "/LOG") return Switch::Log;
    } else {
        if (name == "/S") return Switch::Silent;
        if (acceptsTargetDir && name == "/DOWNGRADE") return Switch::Downgrade;
    }
    return Switch::Unknown;
}

// Takes the value of /D= or /LOG=; an empty one is the line's error.
void takeValue(CommandLine& line, Switch which, std::string value) {
    const bool folder = which == Switch::Folder;
    if (value.empty()) line.error = folder ? "/D= needs a folder" : "/LOG= needs a file name";
    else (folder ? line.targetDir : line.logPath) = std::move(value);
}

} // namespace

CommandLine CommandLine_Parse(const std::string& arguments, bool acceptsTargetDir) {
    CommandLine line;
    std::size_t i = 0;
    const std::size_t n = arguments.size();
    while (line.error.empty()) {
        while (i < n && isBlank(arguments[i])) ++i;
        if (i >= n) break;
        const std::size_t start = i;

        if (arguments[i] == '"') {
            // A switch quoted whole: its value ends with the argument, so a
            // /D= of this form need not come last.
            bool closed = true;
            const std::string argument = quotedArgument(arguments, i, closed);
            const std::size_t equals = argument.find('=');
            const bool hasValue = equals != std::string::npos;
            const Switch which =
                switchNamed(argument.substr(0, equals), hasValue, acceptsTargetDir);
            if (!closed) line.error = arguments.substr(start) + " has no closing quote";
            else if (which == Switch::Silent) line.silent = true;
            else if (which == Switch::Downgrade) line.allowDowngrade = true;
            else if (which == Switch::Unknown) line.error = "unknown switch " + arguments.substr(start, i - start);
            else takeValue(line, which, withoutSurroundingQuotes(argument.substr(equals + 1)));
            continue;
        }

        std::size_t end = i;
        while (end < n && !isBlank(arguments[end]) && arguments[end] != '=') ++end;
        const bool hasValue = end < n && arguments[end] == '=';
        const Switch which =
            switchNamed(arguments.substr(i, end - i), hasValue, acceptsTargetDir);
        i = end;

        if (which == Switch::Silent) {
            line.silent = true;
        } else if (which == Switch::Downgrade) {
            line.allowDowngrade = true;
        } else if (which == Switch::Folder) {
            // The rest of the line: a folder may hold blanks without quotes.
            takeValue(line, which, withoutSurroundingQuotes(trimmedEnd(arguments.substr(end + 1))));
            i = n;
        } else if (which == Switch::Log) {
            const std::size_t from = end + 1;
            std::string file;
            if (from < n && arguments[from] == '"') {
                const std::size_t close = arguments.find('"', from + 1);
                if (close == std::string::npos) {
                    line.error = "/LOG= has no closing quote";
                    break;
                }
                file = arguments.substr(from + 1, close - from - 1);
                i = close + 1;
                if (i < n && !isBlank(arguments[i])) {
                    line.error = "/LOG= has text after its closing quote";
                    break;
                }
            } else {
                i = from;
                while (i < n && !isBlank(arguments[i])) ++i;
                file = arguments.substr(from, i - from);
            }
            takeValue(line, which, std::move(file));
        } else {
            while (i < n && !isBlank(arguments[i])) ++i;
            line.error = "unknown switch " + arguments.substr(start, i - start);
        }
    }
    return line;
}

} // namespace shared
