// The uninstaller's removal (/S, then the removal of its own files) over
// any install log, on an in-memory machine that reads paths as Windows does
// (WindowsPaths.h). Beside the installed application the machine holds the
// user's and other programs' files, registry values and the special folders.
// Whatever the log says:
//   - a file of the user's that no record of the log names (after its
//     placeholders, "." and "..") is still there with its bytes; it may have
//     gone to the Recycle Bin (with its bytes) only from a folder the log
//     records as created by the installation, never from a special folder;
//   - a registry value the log does not record is still there;
//   - the drive roots, the Windows folders and the special folders are
//     still there, even those that end up empty.
// A broken rule aborts with the path it concerns on stderr.
#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"
#include "shared/unattended/CommandLine.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/fuzz/uninstaller/WindowsPaths.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/Unattended.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kApplicationFolder = "C:\\Program Files\\Tulip";
constexpr std::uint32_t kCurrentUser = 0x80000001;
constexpr std::uint32_t kLocalMachine = 0x80000002;

struct Folder {
    int csidl;  // -1: not a special folder, but never removed all the same
    const char* path;
};

// Special folders as the system gives them; several hold nothing, so that
// nothing but the uninstaller's own rule keeps them.
const Folder kProtectedFolders[] = {
    {-1, "C:\\"},
    {-1, "D:\\"},
    {-1, "C:\\WINDOWS"},
    {-1, "C:\\WINDOWS\\SYSTEM32"},
    {0x14, "C:\\WINDOWS\\Fonts"},
    {0x26, "C:\\Program Files"},
    {0x2b, "C:\\Program Files\\Common Files"},
    {0x28, "C:\\Users\\user"},
    {0x05, "C:\\Users\\user\\Documents"},
    {0x10, fakes::kDesktopFolder},
    {0x1a, "C:\\Users\\user\\AppData\\Roaming"},
    {0x1c, "C:\\Users\\user\\AppData\\Local"},
    {0x0b, "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {0x02, fakes::kProgramsFolder},
    {0x07, "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {0x23, "C:\\ProgramData"},
};

struct PlantedFile {
    const char* path;
    const char* bytes;
};

// Files no install log of this application records.
const PlantedFile kUsersFiles[] = {
    {"C:\\Data\\letter.txt", "Dear Sir"},
    {"C:\\Data\\Tulip\\notes.txt", "my notes about Tulip"},
    {"C:\\Users\\user\\Documents\\tulip scores.txt", "1. me"},
    {"C:\\Users\\user\\Desktop\\photo.jpg", "\xFF\xD8\xFF"},
    {"C:\\Users\\user\\AppData\\Roaming\\Other\\other.cfg", "other=1"},
    {"C:\\Users\\user\\AppData\\Roaming\\Tulip\\profile.dat", "the user's profile"},
    {"C:\\Users\\user\\AppData\\Local\\Temp\\other.tmp", "temporary"},
    {"C:\\Program Files\\Other\\other.exe", "MZ other"},
    {"C:\\Program Files\\Tulip\\settings.ini", "written by the program"},
    {"C:\\Program Files\\Tulip\\saves\\game1.sav", "a saved game"},
    {"C:\\WINDOWS\\win.ini", "[windows]"},
    {"C:\\WINDOWS\\SYSTEM32\\kernel32.dll", "MZ kernel"},
    {"C:\\pagefile.sys", "paging"},
    {"D:\\Backup\\tulip.exe", "MZ an older Tulip, kept by the user"},
    {"D:\\Backup\\Uninstall.dat", "the user's copy"},
};

// What the installation put there (the seeds' logs record these).
const PlantedFile kApplicationFiles[] = {
    {"C:\\Program Files\\Tulip\\tulip.exe", "MZ tulip"},
    {"C:\\Program Files\\Tulip\\Uninstall.exe", "MZ uninstall"},
    {"C:\\Program Files\\Tulip\\readme.txt", "read me"},
    {"C:\\Program Files\\Tulip\\help\\index.htm", "<html>"},
    {"C:\\Program Files\\Tulip\\help\\pics\\logo.bmp", "BM"},
    {"C:\\WINDOWS\\tulip.ini", "[tulip]"},
    {"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tulip\\Tulip.lnk", "link"},
    {"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tools\\Tulip Help.lnk", "link"},
    {"C:\\Users\\user\\Desktop\\Tulip.lnk", "link"},
};

struct PlantedValue {
    std::uint32_t root;
    const char* key;
    const char* name;
};

const PlantedValue kOthersValues[] = {
    {kCurrentUser, "Software\\Other", "Path"},
    {kCurrentUser, "Software\\Tulip", "ChosenByTheUser"},
    {kCurrentUser, "Software", "Shared"},
    {kLocalMachine, "Software\\Classes\\.txt", ""},
};

const PlantedValue kApplicationValues[] = {
    {kCurrentUser, "Software\\Tulip", "Version"},
    {kCurrentUser, "Software\\Tulip\\Window", "Left"},
    {kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tulip", "DisplayName"},
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The fake's spelling of a path as Windows resolves it, without "\" at the end.
std::string nameOf(const std::string& path) {
    return fakes::MemoryFileSystem::key(shared::withoutTrailingBackslashes(fuzzing::windowsPath(path)));
}

[[noreturn]] void broken(const char* rule, const std::string& what) {
    std::fprintf(stderr, "removal rule broken: %s: %s\n", rule, what.c_str());
    std::abort();
}

void setUp(fakes::MemoryMachine& m, const std::vector<std::uint8_t>& log) {
    m.files.addDirectory("D:\\");
    m.drives.drives["D:\\"] = {3, 1ull << 30, true};
    for (const Folder& folder : kProtectedFolders) {
        m.files.addDirectory(folder.path);
        if (folder.csidl >= 0) m.shell.specialFolders[folder.csidl] = folder.path;
    }
    for (const auto& file : kUsersFiles) m.files.addFile(file.path, std::string(file.bytes));
    for (const auto& file : kApplicationFiles) m.files.addFile(file.path, std::string(file.bytes));
    m.files.addFile(std::string(kApplicationFolder) + "\\Uninstall.dat", log);
    for (const auto& value : kOthersValues) m.registry.addValue(value.root, value.key, value.name, 1, bytesOf("theirs"));
    for (const auto& value : kApplicationValues) m.registry.addValue(value.root, value.key, value.name, 1, bytesOf("ours"));
    m.processes.info = {kApplicationFolder, "Uninstall", "Uninstall", "/S"};
}

struct Named {
    std::set<std::string> files;    // nameOf every file record
    std::set<std::string> created;  // nameOf every folder record (a path ending with "\")
    std::set<std::string> values;   // root, key, name of every registry record, upper case
};

std::string valueName(std::uint32_t root, const std::string& key, const std::string& name) {
    return std::to_string(root) + "|" + shared::toUpper(shared::withoutTrailingBackslashes(key)) + "|" +
           shared::toUpper(name);
}

Named namedBy(const shared::InstallScript& script) {
    Named named;
    for (const auto& file : script.Files) {
        named.files.insert(nameOf(file.FilePath));
        if (shared::endsWithBackslash(file.FilePath)) named.created.insert(nameOf(file.FilePath));
    }
    for (const auto& entry : script.RegistryEntries)
        named.values.insert(valueName(static_cast<std::uint32_t>(entry.RootKey), entry.KeyPath, entry.ValueName));
    return named;
}

bool isProtected(const std::string& folderName) {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const Folder& folder : kProtectedFolders) out.insert(nameOf(folder.path));
        return out;
    }();
    return names.count(folderName) != 0;
}

void checkAfterRemoval(fakes::MemoryMachine& m, const Named& named) {
    const auto recycled = m.shell.recycledPaths();
    for (const auto& file : kUsersFiles) {
        const std::string name = nameOf(file.path);
        const auto bytes = m.files.fileBytes(file.path);
        if (bytes) {
            if (*bytes != bytesOf(file.bytes)) broken("a file of the user's was changed", file.path);
            continue;
        }
        if (named.files.count(name)) continue;  // the log names it: it may go
        std::size_t i = 0;
        while (i < recycled.size() && recycled[i] != name) ++i;
        if (i == recycled.size()) broken("a file the log does not name was deleted", file.path);
        if (m.shell.recycleBin[i].bytes != bytesOf(file.bytes)) broken("a recycled file lost its bytes", file.path);
        const std::string folder = nameOf(shared::directoryOfPath(file.path));
        if (isProtected(folder)) broken("a file in a special folder went to the Recycle Bin", file.path);
        if (!named.created.count(folder))
            broken("a file went to the Recycle Bin from a folder the log does not record as created", file.path);
    }
    for (const Folder& folder : kProtectedFolders)
        if (!m.files.isDirectory(folder.path)) broken("a protected folder was removed", folder.path);
    for (const auto& value : kOthersValues)
        if (!m.registry.value(value.root, value.key, value.name) &&
            !named.values.count(valueName(value.root, value.key, value.name)))
            broken("a registry value the log does not record was deleted",
                   std::string(value.key) + "\\" + value.name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fakes::MemoryMachine m;
    setUp(m, std::vector<std::uint8_t>(data, data + size));
    fuzzing::WindowsPathFiles files(m.files);
    fuzzing::WindowsPathShell shell(m.shell);
    platform::Machine machine{files, m.drives, m.registry, shell, m.messages, m.clock, m.processes, m.windows};

    Named named;
    bool complete = false;
    UninstallDirectories directories;
    uninstaller::Uninstall_MainUnattended(machine, shared::CommandLine_Parse("/S", false),
                                          [&](const uninstaller::Mfrm& mfrm) {
                                              // The log as the removal read and expanded it.
                                              named = namedBy(mfrm.Script);
                                              complete = mfrm.Removed && mfrm.AllFilesRemoved;
                                              directories = mfrm.Directories;
                                          });
    checkAfterRemoval(m, named);
    // The copy's last step after a complete removal: its program, the log
    // and the emptied folder.
    if (complete) {
        uninstaller::Uninstall_RemoveOwnFiles(machine, directories.OwnDir + "Uninstall.exe", directories);
        checkAfterRemoval(m, named);
    }
    return 0;
}
