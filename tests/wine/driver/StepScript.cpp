/*
 * Turns step-script text into numbered lists of words, and renders words back in the same quoting.
 * ParseSteps cuts the text at newlines and skips blank lines and lines whose first non-blank
 * character is '#'. Each remaining line goes to SplitLine, and the first error stops parsing and
 * carries its line number. Quote produces double-quoted words that SplitLine reads back to the
 * same bytes.
 */
#include "tests/wine/driver/StepScript.h"

#include <cstdio>

namespace guidriver {
namespace {

// Returns -1 for any non-hex character; callers treat a negative result as an error.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one line into words; returns an error text or empty.
std::string SplitLine(const std::string& line, std::vector<std::string>& words) {
    // Words pushed before an error stay in words, but ParseSteps then discards the result apart
    // from the error.
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) return {};
        // A word runs to the next blank; quoted parts join with what is
        // next to them, as in a shell: "Sorry, "'C:\dir\'" is not valid".
        std::string word;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '\'') {
                size_t end = line.find('\'', i + 1);
                if (end == std::string::npos) return "unterminated 'single quoted' word";
                word += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        word += c;
                        continue;
                    }
                    if (i >= n) return "backslash at the end of a \"double quoted\" word";
                    char e = line[i++];
                    switch (e) {
                    case 'n': word += '\n'; break;
                    case 'r': word += '\r'; break;
                    case 't': word += '\t'; break;
                    case 'b': word += '\b'; break;
                    case '\\': word += '\\'; break;
                    case '"': word += '"'; break;
                    case 'x': {
                        // Each digit's position is bounds-checked first, so "\x4" at the end of
                        // the line fails instead of reading past it. "\x41" gives 4*16+1 = 65.
                        int hi = i < n ? HexValue(line[i]) : -1;
                        int lo = i + 1 < n ? HexValue(line[i + 1]) : -1;
                        if (hi < 0 || lo < 0) return "\\x needs two hex digits";
                        word += static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    // An unknown letter fails, but "C:\temp" would quietly become C: followed by a
                    // tab and "emp"; this is why paths belong in single quotes.
                    default: return std::string("unknown escape \\") + e + " (write Windows paths in 'single quotes')";
                    }
                }
                if (!closed) return "unterminated \"double quoted\" word";
            } else {
                word += line[i++];
            }
        }
        // '' or "" gives an empty word, which is kept as a word.
        words.push_back(std::move(word));
    }
}

} // namespace

ParseResult ParseSteps(const std::string& text) {
    ParseResult result;
    size_t start = 0;
    int lineNumber = 0;
    // Using <= also visits the piece after the last newline; when that piece is empty it is
    // skipped as a blank line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Every line is counted, skipped ones too, so step.line matches the script's own line
        // numbers.
        ++lineNumber;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        Step step;
        step.line = lineNumber;
        std::string error = SplitLine(line, step.words);
        if (!error.empty()) {
            result.error = "line " + std::to_string(lineNumber) + ": " + error;
            return result;
        }
        result.steps.push_back(std::move(step));
    }
    return result;
}

std::string Quote(const std::string& word) {
    std::string out = "\"";
    // Iterating as unsigned char keeps bytes of 128 and above out of the control-character branch,
    // so UTF-8 passes through unchanged.
    for (unsigned char c : word) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            // Other bytes below 32 become \x with two lowercase hex digits, for example byte 1
            // gives \x01. Byte 127 is copied as it is.
            if (c < 32) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

} // namespace guidriver
