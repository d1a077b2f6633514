// setupmaker: the build tool. Subcommands live in tool/commands/.
#include "tool/Command.h"
#include "tool/ToolMachine.h"

#include <iostream>

int main(int argc, char** argv) {
    tool::ToolMachine host(std::cerr);
    auto machine = host.machine();
    tool::Context context{machine, std::cout, std::cerr};
    std::vector<std::string> args(argv + 1, argv + argc);
    int rc = tool::RunTool(context, args);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "setupmaker: cannot write the output\n";
        return tool::kExitFailure;
    }
    return rc;
}
