// The machine as setupmaker sees it: the build machine's files, messages on
// stderr, and nothing else. Drives, registry, shell, processes and windows
// answer as a machine that has none of them (every call fails or is empty).
#pragma once

#include "shared/platform/Platform.h"
#include "shared/platform/host/HostFileSystem.h"
#include "tool/ConsoleMessages.h"

#include <iosfwd>
#include <memory>

namespace tool {

class ToolMachine {
public:
    explicit ToolMachine(std::ostream& messages);
    ~ToolMachine();
    platform::Machine machine();

    platform::HostFileSystem files;
    ConsoleMessages messages;

private:
    struct Inert;
    std::unique_ptr<Inert> inert_;
};

} // namespace tool
