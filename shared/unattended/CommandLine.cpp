#include "shared/unattended/CommandLine.h"

#include "shared/base/TextCase.h"

namespace shared {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmedEnd(std::string text) {
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.pop_back();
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
        std::size_t end = i;
        while (end < n && !isBlank(arguments[end]) && arguments[end] != '=') ++end;
        const std::string word = arguments.substr(i, end - i);
        const std::string name = toUpper(word);
        const bool hasValue = end < n && arguments[end] == '=';

        if (name == "/S" && !hasValue) {
            line.silent = true;
            i = end;
        } else if (name == "/D" && hasValue && acceptsTargetDir) {
            // The rest of the line: a folder may hold blanks without quotes.
            std::string folder = trimmedEnd(arguments.substr(end + 1));
            if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
                folder = folder.substr(1, folder.size() - 2);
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
