/*
 * Reads installation scripts and install logs with every box answered unseen, and sets an earlier
 * installation beside the setup's carried script. Upgrade_ReadCarriedScript unpacks Install.dat
 * into a temporary file and reads it quietly. That script's Apps & Features key leads
 * Upgrade_FindInstalled to the registry's InstallLocation and DisplayVersion, and leads
 * Upgrade_ScriptVersion to the version the script itself registers; Version_Compare orders the
 * two. Upgrade_SameApplication and Upgrade_FilesLeftBehind weigh an old install log against the
 * new script.
 */
#include "client/Upgrade.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"

#include <cctype>
#include <algorithm>

namespace client {

namespace {

// Boxes that nobody sees: a carried script that cannot be read is simply
// not used for a proposal.
class NoBoxes final : public platform::MessageBoxes {
public:
    // Shows nothing and returns Ok at once, whatever buttons or icon are asked for.
    platform::MessageResult show(const std::string&, platform::MessageButtons, platform::MessageIcon,
                                 const std::string&) override {
        return platform::MessageResult::Ok;
    }
};

// Nullopt when the query returns anything but 0 or the type is neither string type. Trailing NULs
// are cut, so "C:\App" stored with its terminator comes back as "C:\App".
std::optional<std::string> stringValue(platform::Registry& registry, std::int32_t root, const std::string& key,
                                       const char* name) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (registry.queryValue(static_cast<std::uint32_t>(root), key, name, type, data) != 0)
        return std::nullopt;
    if (type != 1 && type != 2) return std::nullopt;  // REG_SZ, REG_EXPAND_SZ
    std::string text(data.begin(), data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

} // namespace

bool Upgrade_ReadQuietly(platform::Machine& machine, const std::string& path, shared::InstallScript& script) {
    NoBoxes noBoxes;
    // The caller's machine with only its boxes swapped for NoBoxes, every other part passed
    // through; any status but Ok ends in false.
    platform::Machine silent{machine.files, machine.drives,    machine.registry, machine.shell,
                             noBoxes,       machine.clock,     machine.processes, machine.windows};
    return shared::InstallFile_Read(silent, path, script) == shared::InstallFileStatus::Ok;
}

bool Upgrade_ReadCarriedScript(platform::Machine& machine, pack::GFSPackmod& packmod,
                               compression::Decompressor& decompressor, compression::RandomGenerator& random,
                               const std::string& setupExePath, const std::string& workDir,
                               shared::InstallScript& script) {
    // A name of our own, made exclusively: nothing of the user's is written over.
    compression::TempFile made = compression::CreateTempFile(machine.files, random, workDir);
    // The handle goes first, then any name already made, so no empty file stays behind in workDir.
    if (!made.file || !made.file->close()) {
        made.file.reset();
        if (!made.path.empty()) machine.files.deleteFile(made.path);
        return false;
    }
    made.file.reset();
    bool read = false;
    // Install.dat is extracted only from a pack that loads with Continue, and read only when it
    // then exists as a plain file that decompresses; an absent script leaves read false.
    if (packmod.load() == pack::AfterRun::Continue) {
        packmod.form().SPackC_ExtractPack(setupExePath, "", true, nullptr, "Install.dat", made.path);
        std::string decoded;
        if (shared::isPlainFile(machine.files, made.path) &&
            decompressor.GFCompression_DecompressFile(made.path, false, decoded))
            read = Upgrade_ReadQuietly(machine, made.path, script);
    }
    // The temporary file is deleted on every path past its creation, whether the script was read
    // or not.
    machine.files.deleteFile(made.path);
    return read;
}

std::optional<InstalledApplication> Upgrade_FindInstalled(platform::Machine& machine,
                                                          const shared::InstallScript& carried) {
    const auto key = shared::AppsEntry_KeyOfScript(carried.RegistryEntries);
    if (!key) return std::nullopt;
    const std::int32_t root = shared::AppsEntry_RootOfScript(carried.RegistryEntries);
    const auto folder = stringValue(machine.registry, root, *key, "InstallLocation");
    // A missing, non-string or empty InstallLocation means no installation; a missing
    // DisplayVersion only leaves the version empty.
    if (!folder || folder->empty()) return std::nullopt;
    return InstalledApplication{shared::withBackslash(*folder),
                                stringValue(machine.registry, root, *key, "DisplayVersion").value_or("")};
}

// Looks in the script's own registry entries, not in the registry: the first DisplayVersion under
// the Apps key, key path and name matched ignoring case.
std::string Upgrade_ScriptVersion(const shared::InstallScript& script) {
    const auto key = shared::AppsEntry_KeyOfScript(script.RegistryEntries);
    if (!key) return {};
    for (const shared::RegistryEntry& entry : script.RegistryEntries)
        if (shared::equalsIgnoringCase(entry.KeyPath, *key) && shared::equalsIgnoringCase(entry.ValueName, "DisplayVersion"))
            return entry.ValueData;
    return {};
}

// Each part ends at the next dot or the string's end. For "1.10" against "1.9", the parts "1" and
// "1" tie; then "10" has two significant digits and "9" has one, so the result is 1. "01" against
// "1" ties, since leading zeros are skipped for both the length test and the text.
int Version_Compare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const std::size_t endA = std::min(a.find('.', i), a.size());
        const std::size_t endB = std::min(b.find('.', j), b.size());
        // Numbers as numbers: the longer run of digits (leading zeros
        // aside) is the greater; otherwise the text decides.
        std::size_t x = i, y = j;
        while (x < endA && a[x] == '0') ++x;
        while (y < endB && b[y] == '0') ++y;
        const bool digits = std::all_of(a.begin() + i, a.begin() + endA, ::isdigit) &&
                            std::all_of(b.begin() + j, b.begin() + endB, ::isdigit);
        int order = digits ? (endA - x < endB - y ? -1 : endA - x > endB - y ? 1 : 0) : 0;
        // A part with letters leaves order 0 above, so the sign of std::string::compare on the
        // text after leading zeros decides.
        if (order == 0) order = a.compare(x, endA - x, b, y, endB - y);
        if (order != 0) return order;
        // A version with fewer parts goes on with empty ones, read as 0.
        i = std::min(endA + 1, a.size());
        j = std::min(endB + 1, b.size());
        if (endA == a.size() && endB == b.size()) break;
    }
    return 0;
}

bool Upgrade_SameApplication(const shared::InstallScript& log, const shared::InstallScript& script) {
    const auto logKey = shared::AppsEntry_KeyOfScript(log.RegistryEntries);
    const auto scriptKey = shared::AppsEntry_KeyOfScript(script.RegistryEntries);
    // A key on either side decides alone: both need one, equal ignoring case. Only without any key
    // do names decide, matched exactly and never when empty.
    if (logKey || scriptKey) return logKey && scriptKey && shared::equalsIgnoringCase(*logKey, *scriptKey);
    return !log.Application.ApplicationName.empty() &&
           log.Application.ApplicationName == script.Application.ApplicationName;
}

std::vector<std::string> Upgrade_FilesLeftBehind(const shared::InstallScript& oldLog,
                                                 const shared::InstallScript& newScript,
                                                 pack::GFSPackmod& packmod) {
    std::vector<std::string> installed;
    // Both sides are expanded by the pack and upper-cased, so spellings that differ only in case
    // count as one file; returned paths keep their expanded case.
    for (const shared::FileEntry& file : newScript.Files)
        installed.push_back(shared::toUpper(packmod.GFSPack_ExpandPath(file.FilePath)));
    std::vector<std::string> left;
    for (const shared::FileEntry& file : oldLog.Files) {
        if (file.KeepOnUninstall || shared::endsWithBackslash(file.FilePath)) continue;
        const std::string path = packmod.GFSPack_ExpandPath(file.FilePath);
        if (std::find(installed.begin(), installed.end(), shared::toUpper(path)) == installed.end())
            left.push_back(path);
    }
    return left;
}

} // namespace client
