// The in-memory machine's files and shell as Windows reads a path: "." and
// ".." parts resolved, runs of separators taken as one, trailing dots and
// blanks of the last part dropped (the system's full-path rule). The fake
// alone takes "C:\App\..\Data" for a name of its own; through these, a log
// that leads elsewhere with ".." reaches what it would reach on Windows.
#pragma once

#include "shared/platform/Platform.h"

#include <string>
#include <vector>

namespace fuzzing {

// A drive path ("C:\..." or "C:/...") resolved; any other text as it is.
inline std::string windowsPath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    if (p.size() < 3 || p[1] != ':' || p[2] != '\\') return p;
    const bool endsWithSeparator = p.back() == '\\';
    std::vector<std::string> parts;
    std::size_t start = 3;
    while (start <= p.size()) {
        std::size_t end = p.find('\\', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (!endsWithSeparator && !parts.empty()) {
        std::string& last = parts.back();
        while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
        if (last.empty()) parts.pop_back();
    }
    std::string out = p.substr(0, 3);
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    if (endsWithSeparator && !parts.empty()) out += '\\';
    return out;
}

class WindowsPathFiles final : public platform::FileSystem {
public:
    explicit WindowsPathFiles(platform::FileSystem& inner) : inner_(inner) {}
    std::optional<platform::FileAttributes> attributes(const std::string& path) override {
        return inner_.attributes(windowsPath(path));
    }
    std::unique_ptr<platform::InputFile> openRead(const std::string& path) override {
        return inner_.openRead(windowsPath(path));
    }
    std::unique_ptr<platform::OutputFile> openWrite(const std::string& path) override {
        return inner_.openWrite(windowsPath(path));
    }
    std::unique_ptr<platform::OutputFile> createNew(const std::string& path) override {
        return inner_.createNew(windowsPath(path));
    }
    bool deleteFile(const std::string& path) override { return inner_.deleteFile(windowsPath(path)); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override {
        return inner_.copyFile(windowsPath(from), windowsPath(to), failIfExists);
    }
    bool moveFile(const std::string& from, const std::string& to) override {
        return inner_.moveFile(windowsPath(from), windowsPath(to));
    }
    bool replaceFile(const std::string& from, const std::string& to) override {
        return inner_.replaceFile(windowsPath(from), windowsPath(to));
    }
    bool setReadOnly(const std::string& path, bool readOnly) override {
        return inner_.setReadOnly(windowsPath(path), readOnly);
    }
    bool createDirectory(const std::string& path) override { return inner_.createDirectory(windowsPath(path)); }
    bool removeDirectory(const std::string& path) override { return inner_.removeDirectory(windowsPath(path)); }
    std::optional<std::vector<std::string>> listFiles(const std::string& directory) override {
        return inner_.listFiles(windowsPath(directory));
    }
    platform::FileError lastError() override { return inner_.lastError(); }
    // Without these the removal would find no folder's identity and leave
    // every folder alone: the fuzzer would never reach the clearing.
    std::optional<platform::FileIdentity> identity(const std::string& path) override {
        return inner_.identity(windowsPath(path));
    }
    bool isLink(const std::string& path) override { return inner_.isLink(windowsPath(path)); }

private:
    platform::FileSystem& inner_;
};

class WindowsPathShell final : public platform::Shell {
public:
    explicit WindowsPathShell(platform::Shell& inner) : inner_(inner) {}
    std::optional<std::string> specialFolder(int csidl) override { return inner_.specialFolder(csidl); }
    std::string windowsDirectory() override { return inner_.windowsDirectory(); }
    std::string systemDirectory() override { return inner_.systemDirectory(); }
    std::string temporaryDirectory() override { return inner_.temporaryDirectory(); }
    bool writeShellLink(const std::string& linkPath, const std::string& target,
                        const platform::ShellLinkDetails& details) override {
        return inner_.writeShellLink(windowsPath(linkPath), target, details);
    }
    std::string browseForFolder(const std::string& title) override { return inner_.browseForFolder(title); }
    std::string groupingSeparator() override { return inner_.groupingSeparator(); }
    bool moveToRecycleBin(const std::string& path) override { return inner_.moveToRecycleBin(windowsPath(path)); }

private:
    platform::Shell& inner_;
};

} // namespace fuzzing
