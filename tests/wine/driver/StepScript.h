// The step language of the GUI driver: one step per line, words separated by
// blanks. "double quoted" parts know the escapes \n \r \t \b \\ \" \xNN;
// 'single quoted' parts are taken as they stand (Windows paths). Quoted and
// bare parts next to each other make one word, as in a shell. A line whose
// first word starts with '#' is a comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace guidriver {

struct Step {
    int line = 0;
    std::vector<std::string> words;
};

struct ParseResult {
    std::vector<Step> steps;
    std::string error; // empty when the whole text parsed
};

ParseResult ParseSteps(const std::string& text);

// Renders a word so that it reads back the same in a script (for messages).
std::string Quote(const std::string& word);

} // namespace guidriver
