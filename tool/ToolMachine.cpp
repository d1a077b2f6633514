#include "tool/ToolMachine.h"

#include <chrono>
#include <thread>

namespace tool {

namespace {

constexpr std::int32_t kNotAvailable = 50;  // ERROR_NOT_SUPPORTED

class NoDrives final : public platform::Drives {
public:
    std::uint32_t driveType(const std::string&) override { return 1; }
    platform::FreeSpaceQuery freeBytesAvailable(const std::string&, std::uint64_t&) override {
        // Free space is never known; callers get Failed rather than a size of zero.
        return platform::FreeSpaceQuery::Failed;
    }
    bool diskFreeSpace(const std::string&, std::uint32_t&, std::uint32_t&, std::uint32_t&) override { return false; }
};

class NoRegistry final : public platform::Registry {
public:
    // Every registry call, including closeKey, fails with the same code, so nothing written
    // through it persists.
    std::int32_t createKey(std::uint32_t, const std::string&, platform::RegistryKey&) override { return kNotAvailable; }
    std::int32_t openKey(std::uint32_t, const std::string&, platform::RegistryKey&) override { return kNotAvailable; }
    std::int32_t setValue(platform::RegistryKey, const std::string&, std::uint32_t,
                          std::span<const std::uint8_t>) override {
        return kNotAvailable;
    }
    std::int32_t closeKey(platform::RegistryKey) override { return kNotAvailable; }
    std::int32_t deleteKey(std::uint32_t, const std::string&) override { return kNotAvailable; }
};

class NoShell final : public platform::Shell {
public:
    std::optional<std::string> specialFolder(int) override { return std::nullopt; }
    std::string windowsDirectory() override { return {}; }
    std::string systemDirectory() override { return {}; }
    std::string temporaryDirectory() override { return {}; }
    bool writeShellLink(const std::string&, const std::string&, const platform::ShellLinkDetails&) override {
        return false;
    }
    std::string browseForFolder(const std::string&) override { return {}; }
    // A fixed comma, independent of any locale.
    std::string groupingSeparator() override { return ","; }
};

class HostClock final : public platform::Clock {
public:
    double secondsSinceMidnight() override {
        auto now = std::chrono::system_clock::now();
        // Flooring system_clock to whole days gives midnight UTC: at 01:00:30.5 UTC the result is
        // 3630.5.
        auto day = std::chrono::floor<std::chrono::days>(now);
        return std::chrono::duration<double>(now - day).count();
    }
    void sleepMilliseconds(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class ToolProcesses final : public platform::Processes {
public:
    platform::ProgramInfo program() override { return {"", "setupmaker", "setupmaker", ""}; }
    // Launches nothing and returns 0.
    std::uint32_t start(const std::string&, bool) override { return 0; }
};

class NoWindows final : public platform::WindowList {
public:
    std::vector<platform::WindowId> topLevelWindows() override { return {}; }
    std::string windowTitle(platform::WindowId) override { return {}; }
    bool postClose(platform::WindowId) override { return false; }
    void processPendingEvents() override {}
};

} // namespace

struct ToolMachine::Inert {
    NoDrives drives;
    NoRegistry registry;
    NoShell shell;
    HostClock clock;
    ToolProcesses processes;
    NoWindows windows;
};

ToolMachine::ToolMachine(std::ostream& stream) : messages(stream), inert_(std::make_unique<Inert>()) {}
ToolMachine::~ToolMachine() = default;

platform::Machine ToolMachine::machine() {
    return {files, inert_->drives, inert_->registry, inert_->shell, messages, inert_->clock, inert_->processes,
            inert_->windows};
}

} // namespace tool
