// The manifest loader (Manifest_Parse) on any text, over a small source tree
// of its own made once in a temporary folder: folders with files to choose by
// include and exclude patterns, a licence, a readme. No crash and no hang
// (a pattern is tried against every file of a folder), and:
//   - a manifest is given exactly when there are no errors, and every error
//     reads "MANIFEST:LINE: text";
//   - what it accepts keeps the manifest's rules: a name of at most 35
//     characters without the characters Windows refuses, an id without "\",
//     targets below %userdir%\ or %windir%\ without "..", "." or an empty
//     part, no target twice (in any letter case) and neither of the
//     uninstaller's own files, known methods, the program one of the
//     targets, sources that are files inside the tree, shortcuts with a
//     name, registry values with a root and a key;
//   - the same text gives the same manifest again.
// Inputs whose sources lead outside the tree (an absolute path, "..") are
// passed over: the loader reads the build machine's files as they are, and
// the fuzzer has no business walking the whole disk.
#include "client/compression/Compression.h"
#include "client/pack/ConfigRecords.h"
#include "tool/manifest/Manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path g_tree;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void makeTree() {
    g_tree = fs::temp_directory_path() / ("fuzz_manifest." + std::to_string(getpid()));
    fs::remove_all(g_tree);
    write(g_tree / "bin/tulip.exe", "MZ tulip");
    write(g_tree / "bin/tulip.dll", "MZ library");
    write(g_tree / "help/index.htm", "<html>");
    write(g_tree / "help/pics/logo.bmp", "BM");
    write(g_tree / "help/pics/old/draft-logo.bmp", "BM draft");
    write(g_tree / "help/en/page.htm", "<html> en");
    write(g_tree / "help/fr/page.htm", "<html> fr");
    write(g_tree / "LICENCE.txt", "the licence");
    write(g_tree / "readme.txt", "read me");
    write(g_tree / "caf\xC3\xA9.txt", "UTF-8 name, in the code page");
    write(g_tree / "\xE2\x82\xAC uro.txt", "a name with the euro sign");
    write(g_tree / "\xE6\x97\xA5.txt", "a name outside the code page");
    fs::create_directories(g_tree / "empty");
}

// Whether a host path of the manifest (a file's source, the licence: the
// only texts the loader takes the build machine's files by) could lead the
// loader out of the tree.
bool leadsOutside(const toml::node& node, bool hostPath = false) {
    if (const auto* text = node.as_string()) {
        const std::string& s = text->get();
        return hostPath && ((!s.empty() && (s[0] == '/' || s[0] == '~')) || s.find("..") != std::string::npos);
    }
    if (const auto* table = node.as_table())
        for (auto&& [key, value] : *table)
            if (leadsOutside(value, key.str() == "source" || key.str() == "licence")) return true;
    if (const auto* array = node.as_array())
        for (const auto& element : *array)
            if (leadsOutside(element, hostPath)) return true;
    return false;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool hasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "manifest: %s\n", what.c_str());
    std::abort();
}

void checkTarget(const std::string& target) {
    std::string rest;
    if (target.rfind("%userdir%\\", 0) == 0) rest = target.substr(10);
    else if (target.rfind("%windir%\\", 0) == 0) rest = target.substr(9);
    else broken("a target without its placeholder: " + target);
    if (rest.empty() || rest.back() == '\\') broken("a target that names no file: " + target);
    std::size_t start = 0;
    while (true) {
        const auto end = rest.find('\\', start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part.find_first_of("<>:\"/|?*") != std::string::npos)
            broken("a target with a bad part: " + target);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (hasControl(target)) broken("a target with a control character: " + target);
}

bool sameManifest(const manifest::Manifest& a, const manifest::Manifest& b) {
    if (a.files.size() != b.files.size()) return false;
    for (std::size_t i = 0; i < a.files.size(); ++i)
        if (a.files[i].source != b.files[i].source || a.files[i].target != b.files[i].target ||
            a.files[i].method != b.files[i].method || a.files[i].keepOnUninstall != b.files[i].keepOnUninstall)
            return false;
    return a.name == b.name && a.id == b.id && a.version == b.version && a.publisher == b.publisher &&
           a.program == b.program && a.startMenuFolder == b.startMenuFolder && a.defaultMethod == b.defaultMethod &&
           a.requiredSize == b.requiredSize && a.registry == b.registry && a.shortcuts == b.shortcuts;
}

void checkAccepted(const manifest::Manifest& m) {
    if (m.name.empty() || m.name.size() > pack::kConfigValueLength || hasControl(m.name) ||
        m.name.find_first_of("<>:\"/|?*\\") != std::string::npos)
        broken("a bad name: " + m.name);
    if (m.id.empty() || m.id.size() > 255 || m.id.find('\\') != std::string::npos) broken("a bad id: " + m.id);
    if (m.requiredSize && *m.requiredSize < 0) broken("a negative required size");
    std::set<std::string> targets;
    const fs::path tree = fs::canonical(g_tree);
    for (const auto& file : m.files) {
        checkTarget(file.target);
        const std::string key = lower(file.target);
        if (!targets.insert(key).second) broken("a target twice: " + file.target);
        if (key == "%userdir%\\uninstall.exe" || key == "%userdir%\\uninstall.dat")
            broken("the uninstaller's own file as a target: " + file.target);
        if (file.method != manifest::kStoredAsIs && !compression::StagesOfMethod(file.method))
            broken("an unknown method: " + file.method);
        std::error_code ec;
        const fs::path source = fs::canonical(file.source, ec);
        if (ec || !fs::is_regular_file(source)) broken("a source that is no file: " + file.source.string());
        const auto relative = source.lexically_relative(tree).generic_string();
        if (relative.empty() || relative.rfind("..", 0) == 0) broken("a source outside: " + file.source.string());
    }
    if (!m.program.empty() && !targets.count(lower(m.program))) broken("a program no file installs: " + m.program);
    for (const auto& shortcut : m.shortcuts)
        if (shortcut.LinkName.empty() || shortcut.TargetPath.empty()) broken("a shortcut without name or target");
    for (const auto& value : m.registry)
        if (value.RootKey == 0 || value.KeyPath.empty() || value.KeyPath[0] == '\\')
            broken("a registry value without root or key: " + value.KeyPath);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeTree();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_tree, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        if (leadsOutside(toml::parse(text))) return -1;
    } catch (const toml::parse_error&) {
        // The loader reports it; nothing on disk is read.
    }
    const fs::path path = g_tree / "tulip.toml";
    const manifest::LoadResult result = manifest::Manifest_Parse(text, path);
    if (result.manifest.has_value() == !result.errors.empty()) broken("a manifest beside errors, or neither");
    for (const auto& error : result.errors) {
        const std::string prefix = path.string() + ":";
        if (error.rfind(prefix, 0) != 0) broken("an error without its file: " + error);
        std::size_t i = prefix.size();
        const std::size_t digits = i;
        while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
        if (i == digits || error.compare(i, 2, ": ") != 0) broken("an error without its line: " + error);
    }
    if (!result.manifest) return 0;
    checkAccepted(*result.manifest);
    const manifest::LoadResult again = manifest::Manifest_Parse(text, path);
    if (!again.manifest || !sameManifest(*result.manifest, *again.manifest)) broken("another manifest the second time");
    return 0;
}
