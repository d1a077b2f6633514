// A test's own folder on the real file system, and the tool run on it with
// its output captured.
#pragma once

#include "tool/Command.h"
#include "tool/ToolMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tooltest {

namespace fs = std::filesystem;

// Each test gets a fresh folder under the system temp folder, removed again in TearDown; write,
// read and path all work relative to it.
class ToolFolderFixture : public ::testing::Test {
protected:
    // prefix names the test program's folders, so parallel runs stay apart.
    explicit ToolFolderFixture(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named prefix-pid-testname, e.g. solid-1234-EveryFileComesBackAndTheSetupIsSmaller;
        // removing it first clears anything an earlier process with the same id left behind.
        dir = fs::temp_directory_path() / (prefix_ + "-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& content) { writeIn(dir, name, content); }
    static void writeIn(const fs::path& base, const std::string& name, const std::string& content) {
        fs::create_directories((base / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed before the statement ends.
        std::ofstream(base / name, std::ios::binary) << content;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    int run(std::vector<std::string> args) {
        // Cleared so that each run's captured output is checked on its own.
        out.str("");
        err.str("");
        tool::ToolMachine host(err);
        auto machine = host.machine();
        tool::Context context{machine, out, err};
        return tool::RunTool(context, args);
    }

    fs::path dir;
    std::ostringstream out, err;

private:
    std::string prefix_;
};

} // namespace tooltest
