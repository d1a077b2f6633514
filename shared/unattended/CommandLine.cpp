#include "shared/unattended/CommandLine.h"

#include "shared/base/TextCase.h"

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

} // namespace

CommandLine CommandLine_Parse(const std::string& arguments, bool acceptsTargetDir) {
    CommandLine line;
    std::size_t i = 0;
    const std::size_t n = arguments.size();
    while (line.error.empty()) {
        while (i < n && isBlank(arguments[i])) ++i;
        if (i >= n) break;

        if (arguments[i] == '"') {
            // A switch quoted whole: its value ends with the argument, so a
            // /D= of this form need not come last.
            const std::size_t start = i;
            bool closed = true;
            const std::string argument = quotedArgument(arguments, i, closed);
            const std::size_t equals = argument.find('=');
            const std::string name = toUpper(argument.substr(0, equals));
            const std::string value =
                equals == std::string::npos ? std::string() : withoutSurroundingQuotes(argument.substr(equals + 1));
            if (!closed) {
                line.error = arguments.substr(start) + " has no closing quote";
            } else if (name == "/S" && equals == std::string::npos) {
                line.silent = true;
            } else if (name == "/DOWNGRADE" && equals == std::string::npos && acceptsTargetDir) {
                line.allowDowngrade = true;
            } else if (name == "/D" && equals != std::string::npos && acceptsTargetDir) {
                if (value.empty()) line.error = "/D= needs a folder";
                else line.targetDir = value;
            } else if (name == "/LOG" && equals != std::string::npos) {
                if (value.empty()) line.error = "/LOG= needs a file name";
                else line.logPath = value;
            } else {
                line.error = "unknown switch " + arguments.substr(start, i - start);
            }
            continue;
        }

        std::size_t end = i;
        while (end < n && !isBlank(arguments[end]) && arguments[end] != '=') ++end;
        const std::string word = arguments.substr(i, end - i);
        const std::string name = toUpper(word);
        const bool hasValue = end < n && arguments[end] == '=';

        if (name == "/S" && !hasValue) {
            line.silent = true;
            i = end;
        } else if (name == "/DOWNGRADE" && !hasValue && acceptsTargetDir) {
            line.allowDowngrade = true;
            i = end;
        } else if (name == "/D" && hasValue && acceptsTargetDir) {
            // The rest of the line: a folder may hold blanks without quotes.
            const std::string folder = withoutSurroundingQuotes(trimmedEnd(arguments.substr(end + 1)));
            if (folder.empty()) line.error = "/D= needs a folder";
            else line.targetDir = folder;
            i = n;
        } else if (name == "/LOG" && hasValue) {
            std::size_t start = end + 1;
            std::string file;
            if (start < n && arguments[start] == '"') {
                const std::size_t close = arguments.find('"', start + 1);
                if (close == std::string::npos) {
                    line.error = "/LOG= has no closing quote";
                    break;
                }
                file = arguments.substr(start + 1, close - start - 1);
                i = close + 1;
                if (i < n && !isBlank(arguments[i])) {
                    line.error = "/LOG= has text after its closing quote";
                    break;
                }
            } else {
                i = start;
                while (i < n && !isBlank(arguments[i])) ++i;
                file = arguments.substr(start, i - start);
            }
            if (file.empty()) line.error = "/LOG= needs a file name";
            else line.logPath = file;
        } else {
            std::size_t wordEnd = i;
            while (wordEnd < n && !isBlank(arguments[wordEnd])) ++wordEnd;
            line.error = "unknown switch " + arguments.substr(i, wordEnd - i);
        }
    }
    return line;
}

} // namespace shared
