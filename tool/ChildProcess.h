// Running another program from the tool (the code signer): by an argument
// list, never through a shell, so no text of a manifest or an option is
// ever read as shell syntax. The program's output (stdout and stderr
// together) is collected; `input` is written to its stdin, which is then
// closed (a password that must not appear on any command line).
#pragma once

#include <string>
#include <vector>

namespace tool {

struct ChildResult {
    bool started = false;   // false: the program could not be started (problem says why)
    int exitCode = -1;      // its exit code; -1 when it ended by a signal
    std::string output;     // what it wrote to stdout and stderr
    std::string problem;
};

// `program` is a path, or a bare name looked for on PATH. Texts are UTF-8.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& input);

} // namespace tool
