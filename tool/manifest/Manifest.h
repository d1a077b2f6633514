// The manifest: one TOML file that describes an application to install, read
// and checked completely before the build writes anything.
//
//     [application]
//     name = "Demo"                        the wizard's and the uninstaller's name for it
//     program = '%userdir%\demo.exe'       one of the files' targets
//     [[files]]
//     source = "bin/demo.exe"              relative to the manifest's folder
//     target = '%userdir%\demo.exe'
//
// examples/demo/demo.toml describes every key. Texts are UTF-8, in the
// manifest and in what the programs read. Names (of targets, folders,
// shortcuts and the application) may hold any character Windows takes in a
// name; two that Windows takes for the same name (its letter case rules)
// are one target.
#pragma once

#include "shared/installfile/InstallScript.h"
#include "tool/Signing.h"
#include "shared/texts/Texts.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manifest {

// The method names a file can be stored with: the eight of the compressed
// format, and "none" for the file's own bytes.
inline constexpr std::string_view kStoredAsIs = "none";
inline constexpr std::array<std::string_view, 9> kMethods = {
    "huffman", "rle", "rle huffman", "huffman rle", "lz77", "lz77 rle huffman", "zlib", "lzma", kStoredAsIs};

// Where the setup program delivers the installation script, and the
// uninstaller's place, which every build adds.
inline constexpr std::string_view kInstallScriptTarget = "%currentdir%\\Install.dat";
inline constexpr std::string_view kUninstallerTarget = "%userdir%\\Uninstall.exe";
inline constexpr std::string_view kInstallLogTarget = "%userdir%\\Uninstall.dat";

// The key of a folder's [[files]] table that lets links in the folder lead
// to files and folders outside it; without it such a link is an error.
inline constexpr std::string_view kAllowOutsideLinks = "allow_outside_links";

// One file to install.
struct ManifestFile {
    std::filesystem::path source;  // on the build machine
    std::string target;            // starting with a placeholder
    std::string method;            // a method name or kStoredAsIs
    bool keepOnUninstall = false;
    int line = 0;                  // the manifest line that names it
};

struct Manifest {
    std::filesystem::path path;
    std::string name;  // at most 35 bytes
    std::string id;    // the key name of the Apps & Features entry; from the name when not given
    std::string version;                       // up to four numbers with dots ("2.1"), or empty
    std::string publisher;
    std::string copyright;
    std::filesystem::path icon;                // the setup's and uninstaller's icon (.ico); empty: their own
    std::string program;
    std::string startMenuFolder;
    std::string defaultMethod;
    std::optional<std::int32_t> requiredSize;  // bytes; computed when not given
    // [setup] solid: small files that follow one another with the same
    // method are compressed together, as one stream per block.
    bool solid = false;
    std::vector<ManifestFile> files;           // in manifest order, directory trees sorted
    std::vector<shared::RegistryEntry> registry;
    std::vector<shared::ShortcutEntry> shortcuts;
    // [signing]: its files as paths from the manifest's folder on; the
    // password only by the name of its variable or file.
    tool::SigningSettings signing;
    // "user" (the default): installed for the user who runs the setup;
    // "machine": for all users (Program Files, HKEY_LOCAL_MACHINE, the
    // Start menu and desktop of all users), which needs administrator rights:
    // the setup and its uninstaller ask for elevation.
    std::string scope = "user";
    bool desktopShortcut = true;  // proposed on page 5 and made by /S
    // The programs' words ([texts], tool/manifest/ManifestTexts.h), in key order.
    std::vector<std::pair<texts::TextId, std::string>> texts;
    // The licence file's text for page 2 (LF line breaks); nothing: the built-in one.
    std::optional<std::string> licenceText;
};

struct LoadResult {
    std::optional<Manifest> manifest;  // only when there are no errors
    std::vector<std::string> errors;   // "FILE:LINE: what is wrong", in line order
};

// Reads and checks the manifest at `path`; relative sources are taken from
// its folder.
LoadResult Manifest_Load(const std::filesystem::path& path);

// The same for a manifest text (`path` names it in messages and gives the
// folder of the sources).
LoadResult Manifest_Parse(std::string_view text, const std::filesystem::path& path);

// Whether `pattern` ("*" any run of characters but "/", "?" one such
// character, "**" as a whole path part: any number of folders) matches the
// relative path `path` ("/" between its parts).
bool GlobMatch(std::string_view pattern, std::string_view path);

} // namespace manifest
