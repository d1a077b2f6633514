#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryMachine.h"

#include <cstdlib>

using namespace shared;

// InstallFile_Read on any bytes: no crash, no read outside the file, never more
// than 32767 entries of a kind, and what it read survives a write and a second
// read unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fakes::MemoryMachine m;  // one machine for all inputs: each file is replaced
    m.messages.shown.clear();
    m.files.addFile("C:\\SETUP\\Install.dat", std::vector<std::uint8_t>(data, data + size));
    auto machine = m.machine();

    InstallScript script;
    auto status = InstallFile_Read(machine, "C:\\SETUP\\Install.dat", script);
    if (status == InstallFileStatus::NotFound) std::abort();
    if (script.Files.size() > kInstallScriptMaxEntries || script.RegistryEntries.size() > kInstallScriptMaxEntries ||
        script.Shortcuts.size() > kInstallScriptMaxEntries)
        std::abort();

    if (!InstallFile_Write(machine, "C:\\SETUP\\Uninstall.dat", script)) std::abort();
    InstallScript again;
    again.Application = {"stale", "stale", "stale", "stale"};
    if (InstallFile_Read(machine, "C:\\SETUP\\Uninstall.dat", again) != InstallFileStatus::Ok) std::abort();
    if (!(again == script)) std::abort();
    return 0;
}
