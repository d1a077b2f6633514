/*
 * Builds the registry records of the installed-programs entry and finds that entry again in a
 * script's records. AppsEntry_ScriptEntries writes the build tool's values under the key from
 * AppsEntry_KeyPath. AppsEntry_KeyOfScript, AppsEntry_RootOfScript and AppsEntry_IsNumberValue all
 * share one search, entryRecord, which takes the first matching record. AppsEntry_InstallEntries
 * then adds the install-time values under a key the caller passes in, such as the one the search
 * found.
 */
#include "shared/installfile/AppsEntry.h"

#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"

#include <string_view>

namespace shared {

namespace {

// Compared with equalsIgnoringCase, so "estimatedsize" counts too.
constexpr std::string_view kNumberValues[] = {"EstimatedSize", "NoModify", "NoRepair"};

// "C:\" keeps its "\": "C:" alone would name the drive's current folder.
std::string folderWithoutBackslash(const std::string& folder) {
    std::string trimmed = shared::withoutTrailingBackslashes(folder);
    // "C:\" trims to "C:" and gets its backslash back; "D:\Apps\" becomes "D:\Apps".
    if (trimmed.size() == 2 && trimmed[1] == ':') trimmed += '\\';
    return trimmed;
}

} // namespace

std::string AppsEntry_KeyPath(const std::string& id) { return std::string(kAppsEntryKeyPrefix) + id; }

std::vector<RegistryEntry> AppsEntry_ScriptEntries(const std::string& id, const std::string& displayName,
                                                   const std::string& version, const std::string& publisher,
                                                   std::uint64_t installedBytes, std::int32_t root) {
    const std::string key = AppsEntry_KeyPath(id);
    std::vector<RegistryEntry> entries{{root, key, "DisplayName", displayName}};
    if (!version.empty()) entries.push_back({root, key, "DisplayVersion", version});
    if (!publisher.empty()) entries.push_back({root, key, "Publisher", publisher});
    // Rounds up to whole kilobytes: 1 byte gives 1, 1024 gives 1, 1025 gives 2, and 0 gives 0.
    const std::uint64_t kilobytes = (installedBytes + 1023) / 1024;
    entries.push_back({root, key, "EstimatedSize", std::to_string(kilobytes)});
    entries.push_back({root, key, "NoModify", "1"});
    entries.push_back({root, key, "NoRepair", "1"});
    return entries;
}

namespace {

const RegistryEntry* entryRecord(const std::vector<RegistryEntry>& entries) {
    const std::string_view prefix(kAppsEntryKeyPrefix);
    for (const RegistryEntry& entry : entries) {
        // Only the two roots count, and the prefix is matched ignoring case, so a script spelling
        // the key in other case is still found.
        if ((entry.RootKey != kAppsEntryRoot && entry.RootKey != kAppsEntryMachineRoot) ||
            !shared::startsWithIgnoringCase(entry.KeyPath, prefix))
            continue;
        // Prefix + "MyApp\" gives id "MyApp" and is taken; prefix + "MyApp\Sub" holds a backslash
        // and is skipped as a subkey.
        const std::string id = shared::withoutTrailingBackslashes(entry.KeyPath.substr(prefix.size()));
        if (!id.empty() && id.find('\\') == std::string::npos) return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<std::string> AppsEntry_KeyOfScript(const std::vector<RegistryEntry>& entries) {
    if (const RegistryEntry* entry = entryRecord(entries)) return entry->KeyPath;
    return std::nullopt;
}

std::int32_t AppsEntry_RootOfScript(const std::vector<RegistryEntry>& entries) {
    const RegistryEntry* entry = entryRecord(entries);
    // With no entry record, the current user's root is the default.
    return entry ? entry->RootKey : kAppsEntryRoot;
}

bool AppsEntry_IsNumberValue(const RegistryEntry& entry) {
    // Wraps the one record in a list so it goes through the same key test as a whole script.
    if (!AppsEntry_KeyOfScript({entry})) return false;
    for (std::string_view name : kNumberValues)
        if (shared::equalsIgnoringCase(entry.ValueName, name)) return true;
    return false;
}

std::vector<RegistryEntry> AppsEntry_InstallEntries(const std::string& keyPath, const std::string& targetDir,
                                                    const std::string& programPath, std::int32_t root) {
    const std::string uninstaller = shared::withBackslash(targetDir) + kAppsEntryUninstaller;
    // The quotes keep a folder with blanks as one path in the command.
    const std::string quoted = "\"" + uninstaller + "\"";
    return {
        {root, keyPath, "InstallLocation", folderWithoutBackslash(targetDir)},
        {root, keyPath, "UninstallString", quoted},
        {root, keyPath, "QuietUninstallString", quoted + " /S"},
        {root, keyPath, "DisplayIcon", programPath.empty() ? uninstaller : programPath},
    };
}

} // namespace shared
