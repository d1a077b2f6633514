#include "client/Upgrade.h"

#include "shared/base/HexText.h"
#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"

#include <cctype>
#include <set>

namespace client {

namespace {

// Boxes that nobody sees: a carried script that cannot be read is simply
// not used for a proposal.
class NoBoxes final : public platform::MessageBoxes {
public:
    platform::MessageResult show(const std::string&, platform::MessageButtons, platform::MessageIcon,
                                 const std::string&) override {
        return platform::MessageResult::Ok;
    }
};

std::optional<std::string> stringValue(platform::Registry& registry, const std::string& key, const char* name) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (registry.queryValue(static_cast<std::uint32_t>(shared::kAppsEntryRoot), key, name, type, data) != 0)
        return std::nullopt;
    if (type != 1 && type != 2) return std::nullopt;  // REG_SZ, REG_EXPAND_SZ
    std::string text(data.begin(), data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

} // namespace

std::optional<shared::InstallScript> Upgrade_ReadQuietly(platform::Machine& machine, const std::string& path) {
    NoBoxes noBoxes;
    platform::Machine silent{machine.files, machine.drives,    machine.registry, machine.shell,
                             noBoxes,       machine.clock,     machine.processes, machine.windows};
    shared::InstallScript script;
    if (shared::InstallFile_Read(silent, path, script) != shared::InstallFileStatus::Ok) return std::nullopt;
    return script;
}

std::optional<shared::InstallScript> Upgrade_ReadCarriedScript(platform::Machine& machine, pack::GFSPackmod& packmod,
                                                               compression::Decompressor& decompressor,
                                                               const std::string& setupExePath,
                                                               const std::string& workDir) {
    // A name of our own, made exclusively: nothing of the user's is written over.
    std::string temporary;
    for (std::uint32_t n = 1; n < 4096 && temporary.empty(); ++n) {
        const std::string name = shared::withBackslash(workDir) + "~" + shared::hexText8(n) + ".tmp";
        if (auto file = machine.files.createNew(name)) {
            file->close();
            temporary = name;
        } else if (!machine.files.attributes(name)) {
            return std::nullopt;
        }
    }
    if (temporary.empty()) return std::nullopt;
    std::optional<shared::InstallScript> script;
    if (packmod.load() == pack::AfterRun::Continue) {
        packmod.form().SPackC_ExtractPack(setupExePath, "", true, nullptr, "Install.dat", temporary);
        std::string decoded;
        if (shared::isPlainFile(machine.files, temporary) &&
            decompressor.GFCompression_DecompressFile(temporary, false, decoded))
            script = Upgrade_ReadQuietly(machine, temporary);
    }
    machine.files.deleteFile(temporary);
    return script;
}

std::optional<InstalledApplication> Upgrade_FindInstalled(platform::Machine& machine,
                                                          const shared::InstallScript& carried) {
    const auto key = shared::AppsEntry_KeyOfScript(carried.RegistryEntries);
    if (!key) return std::nullopt;
    const auto folder = stringValue(machine.registry, *key, "InstallLocation");
    if (!folder || folder->empty()) return std::nullopt;
    return InstalledApplication{shared::withBackslash(*folder),
                                stringValue(machine.registry, *key, "DisplayVersion").value_or("")};
}

std::string Upgrade_ScriptVersion(const shared::InstallScript& script) {
    const auto key = shared::AppsEntry_KeyOfScript(script.RegistryEntries);
    if (!key) return {};
    for (const shared::RegistryEntry& entry : script.RegistryEntries)
        if (shared::equalsIgnoringCase(entry.KeyPath, *key) && shared::equalsIgnoringCase(entry.ValueName, "DisplayVersion"))
            return entry.ValueData;
    return {};
}

int Version_Compare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const std::size_t endA = std::min(a.find('.', i), a.size());
        const std::size_t endB = std::min(b.find('.', j), b.size());
        const std::string partA = i < a.size() ? a.substr(i, endA - i) : "0";
        const std::string partB = j < b.size() ? b.substr(j, endB - j) : "0";
        const auto isNumber = [](const std::string& s) {
            if (s.empty() || s.size() > 9) return false;
            for (char c : s)
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            return true;
        };
        int order = 0;
        if (isNumber(partA) && isNumber(partB)) {
            const long x = std::stol(partA), y = std::stol(partB);
            order = x < y ? -1 : x > y ? 1 : 0;
        } else {
            order = partA.compare(partB) < 0 ? -1 : partA.compare(partB) > 0 ? 1 : 0;
        }
        if (order != 0) return order;
        i = endA + 1;
        j = endB + 1;
    }
    return 0;
}

bool Upgrade_SameApplication(const shared::InstallScript& log, const shared::InstallScript& script) {
    const auto logKey = shared::AppsEntry_KeyOfScript(log.RegistryEntries);
    const auto scriptKey = shared::AppsEntry_KeyOfScript(script.RegistryEntries);
    if (logKey || scriptKey) return logKey && scriptKey && shared::equalsIgnoringCase(*logKey, *scriptKey);
    return !log.Application.ApplicationName.empty() &&
           log.Application.ApplicationName == script.Application.ApplicationName;
}

std::vector<std::string> Upgrade_FilesLeftBehind(const shared::InstallScript& oldLog,
                                                 const shared::InstallScript& newScript,
                                                 pack::GFSPackmod& packmod) {
    std::set<std::string> installed;
    for (const shared::FileEntry& file : newScript.Files)
        installed.insert(shared::toUpper(packmod.GFSPack_ExpandPath(file.FilePath)));
    std::vector<std::string> left;
    for (const shared::FileEntry& file : oldLog.Files) {
        if (file.KeepOnUninstall || shared::endsWithBackslash(file.FilePath)) continue;
        const std::string path = packmod.GFSPack_ExpandPath(file.FilePath);
        if (!installed.count(shared::toUpper(path))) left.push_back(path);
    }
    return left;
}

} // namespace client
