// A setup over an earlier installation of the same application: where that
// one lives and which version it is (its Apps & Features entry), and which
// of its files the new version no longer installs.
#pragma once

#include "client/compression/Compression.h"
#include "client/pack/Extractor.h"
#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace client {

struct InstalledApplication {
    std::string folder;   // InstallLocation, ending in "\"
    std::string version;  // DisplayVersion; empty when the entry has none
};

// An installation script or install log read without any box; false when
// it is missing or not whole.
bool Upgrade_ReadQuietly(platform::Machine& machine, const std::string& path, shared::InstallScript& script);

// The installation script the setup carries, unpacked alone into a
// temporary file of workDir (its name drawn from the program's one
// generator) and read without any box; false when there is none or it
// cannot be read.
bool Upgrade_ReadCarriedScript(platform::Machine& machine, pack::GFSPackmod& packmod,
                               compression::Decompressor& decompressor, compression::RandomGenerator& random,
                               const std::string& setupExePath, const std::string& workDir,
                               shared::InstallScript& script);

// The installation the carried script's Apps & Features entry names, when
// that entry exists for this user and names a folder.
std::optional<InstalledApplication> Upgrade_FindInstalled(platform::Machine& machine,
                                                          const shared::InstallScript& carried);

// The DisplayVersion the script registers; empty when none.
std::string Upgrade_ScriptVersion(const shared::InstallScript& script);

// Dotted versions compared part by part, numbers as numbers ("1.10" after
// "1.9"), other parts as text; a missing part counts as 0. Negative, 0 or
// positive as a is older, the same or newer.
int Version_Compare(const std::string& a, const std::string& b);

// Whether an install log belongs to the application the script installs:
// the same Apps & Features key or, without one, the same name.
bool Upgrade_SameApplication(const shared::InstallScript& log, const shared::InstallScript& script);

// The files (expanded) the old log records that the new script does not
// install; files kept on removal and folder records are not among them.
std::vector<std::string> Upgrade_FilesLeftBehind(const shared::InstallScript& oldLog,
                                                 const shared::InstallScript& newScript,
                                                 pack::GFSPackmod& packmod);

} // namespace client
