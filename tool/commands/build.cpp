// build: one manifest makes a complete setup program. The manifest is read and
// checked first (tool/manifest/Manifest.h); every file is compressed with its
// method; the installation script Install.dat lists them with the
// uninstaller, which goes into the installation folder; the pack with all of
// them is appended to a copy of the setup program, whose configuration
// records get the application's name and required size. The result is
// written the tool's one way (tool/FileBytes.h: a new file under an
// unguessable name, renamed over the output), and never over an input.
//
// Nothing depends on the time or the order of a folder listing, so the same
// manifest and inputs give the same bytes.
#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/PackWriter.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "tool/Command.h"
#include "tool/FileBytes.h"
#include "tool/manifest/Manifest.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>

#include <unistd.h>

using namespace shared;

namespace {

namespace fs = std::filesystem;
using tool::Bytes;

constexpr std::uint64_t kMaxSetupFile = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

struct BuildOptions {
    std::string manifest;
    std::string output;
    std::string setupProgram;
    std::string uninstaller;
    bool quiet = false;
};

// The programs of the Windows build, found from the tool's own place in the
// build tree: build/native/tool/setupmaker -> build/win/win32/...
fs::path besideTheTool(const fs::path& relative) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return relative;
    return (self.parent_path() / "../../win/win32" / relative).lexically_normal();
}

std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string counted(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Progress of the compression: one line rewritten in place on a terminal,
// a line per file otherwise (logs of long builds).
class Progress {
public:
    Progress(std::ostream& err, bool terminal, bool quiet, std::size_t files, std::uint64_t bytes)
        : err_(err), terminal_(terminal), quiet_(quiet), files_(files), bytes_(bytes) {}

    void file(const std::string& target, std::uint64_t size, std::uint64_t stored, const std::string& method) {
        ++done_;
        doneBytes_ += size;
        if (quiet_) return;
        const std::string count = "[" + std::to_string(done_) + "/" + std::to_string(files_) + "] ";
        if (terminal_) {
            const auto percent = bytes_ == 0 ? 100 : doneBytes_ * 100 / bytes_;
            err_ << '\r' << count << thousands(doneBytes_) << " of " << thousands(bytes_) << " bytes (" << percent
                 << "%) " << target << "\x1b[K" << std::flush;
        } else {
            err_ << count << target << ": " << thousands(size) << " -> " << thousands(stored) << " bytes (" << method
                 << ")\n";
        }
    }
    void end() {
        if (terminal_ && !quiet_ && done_ > 0) err_ << '\n';
    }

private:
    std::ostream& err_;
    bool terminal_, quiet_;
    std::size_t files_, done_ = 0;
    std::uint64_t bytes_, doneBytes_ = 0;
};

struct PackedFile {
    std::string target;
    Bytes stored;
};

class Builder {
public:
    Builder(tool::Context& context, const BuildOptions& options) : context_(context), options_(options) {}

    int run() {
        const auto loaded = manifest::Manifest_Load(options_.manifest);
        if (!loaded.manifest) {
            for (const auto& error : loaded.errors) context_.err << error << '\n';
            return tool::ReportFailure(context_, "build",
                                       std::to_string(loaded.errors.size()) +
                                           (loaded.errors.size() == 1 ? " error" : " errors") +
                                           " in the manifest; nothing written");
        }
        const manifest::Manifest& m = *loaded.manifest;

        const std::string programPath = chosen(options_.setupProgram, "setupclient/setupclient.exe");
        const std::string uninstallerPath = chosen(options_.uninstaller, "uninstall/Uninstall.exe");
        // The output replaces whatever has its name: never one of the inputs.
        std::vector<tool::CommandInput> inputs = {{"the manifest", options_.manifest},
                                                  {"the setup program", programPath},
                                                  {"the uninstaller", uninstallerPath}};
        for (const auto& f : m.files)
            inputs.push_back({"the source", f.source.string()});
        if (const auto conflict = tool::OutputConflict(context_.machine.files, options_.output, inputs))
            return fail(*conflict);
        auto program = read(programPath, "setup program", "--setup-program");
        const auto uninstaller = read(uninstallerPath, "uninstaller", "--uninstaller");
        if (!program || !uninstaller) return tool::kExitFailure;
        const auto records = pack::ConfigRecords_Find(*program);
        if (!records) return fail("'" + programPath + "' holds no configuration records: is it the setup program?");
        if (tool::HoldsPackStartMarker(*program))
            return fail("'" + programPath + "' already carries a pack; give the setup program as built");

        std::vector<manifest::ManifestFile> files = m.files;
        files.push_back({uninstallerPath, std::string(manifest::kUninstallerTarget), m.defaultMethod, true, 0});
        if (files.size() > kInstallScriptMaxEntries)
            return fail("more than " + std::to_string(kInstallScriptMaxEntries - 1) + " files; the programs count at most " +
                        std::to_string(kInstallScriptMaxEntries) + " with the uninstaller");

        std::vector<Bytes> contents;
        std::uint64_t total = 0;
        for (const auto& f : files) {
            auto content = f.target == manifest::kUninstallerTarget ? uninstaller
                                                                    : tool::ReadFileBytes(context_.machine.files,
                                                                                          f.source.string());
            if (!content) return fail("cannot read '" + f.source.string() + "'");
            total += content->size();
            contents.push_back(std::move(*content));
        }

        Progress progress(context_.err, &context_.err == &std::cerr && ::isatty(2), options_.quiet, files.size() + 1,
                          total);
        InstallScript script;
        script.Application.ApplicationName = m.name;
        script.Application.ProgramPath = m.program;
        script.Application.StartMenuFolder = m.startMenuFolder;
        std::vector<PackedFile> packed;
        std::uint64_t storedTotal = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            auto stored = store(files[i], contents[i]);
            if (!stored) return fail(storeProblem_);
            progress.file(files[i].target, contents[i].size(), stored->size(), files[i].method);
            storedTotal += stored->size();
            script.Files.push_back({"", files[i].target, files[i].keepOnUninstall});
            packed.push_back({files[i].target, std::move(*stored)});
        }
        script.RegistryEntries = m.registry;
        // The Apps & Features entry as ordinary registry records of the
        // script (shared/installfile/AppsEntry.h): every extractor and
        // reader of the format takes them as they are.
        const auto appsEntry = AppsEntry_ScriptEntries(m.id, m.name, m.version, m.publisher, total);
        script.RegistryEntries.insert(script.RegistryEntries.end(), appsEntry.begin(), appsEntry.end());
        script.Shortcuts = m.shortcuts;
        const Bytes scriptBytes = InstallFile_Serialize(script);
        const manifest::ManifestFile scriptFile{"Install.dat", std::string(manifest::kInstallScriptTarget),
                                                m.defaultMethod, false, 0};
        auto storedScript = store(scriptFile, scriptBytes);
        if (!storedScript) return fail(storeProblem_);
        progress.file(scriptFile.target, scriptBytes.size(), storedScript->size(), scriptFile.method);
        progress.end();
        // The script goes first: the setup program then knows which files
        // it decompresses before their bytes arrive, and decodes each one as
        // it writes it instead of writing it twice.
        packed.insert(packed.begin(), {scriptFile.target, std::move(*storedScript)});

        // The installed files as they stand after the install run decompressed them.
        if (!m.requiredSize && total > kMaxSetupFile) return fail("the files need more than 2147483647 bytes");
        const std::int32_t requiredSize = m.requiredSize.value_or(static_cast<std::int32_t>(total));
        const auto nameRecord = pack::ConfigRecord_Build(pack::kAppNameRecordText1, m.name);
        const auto sizeRecord = pack::ConfigRecord_Build(pack::kRequiredSizeRecordText1, std::to_string(requiredSize));
        if (!nameRecord || !sizeRecord) return fail("the application's name cannot be stored in the setup program");
        std::copy(nameRecord->begin(), nameRecord->end(), program->begin() + static_cast<std::ptrdiff_t>(records->appName));
        std::copy(sizeRecord->begin(), sizeRecord->end(),
                  program->begin() + static_cast<std::ptrdiff_t>(records->requiredSize));

        // Every file with its checksum, and one over the whole pack, which
        // the setup program checks before it shows anything.
        pack::PackWriter writer(pack::PackChecks::Crc32c);
        for (const auto& p : packed) writer.writeFile(p.target, p.stored);
        Bytes& out = *program;
        const Bytes packBytes = writer.sealed();
        out.insert(out.end(), packBytes.begin(), packBytes.end());
        if (out.size() > kMaxSetupFile) return fail("the setup program would be larger than 2,147,483,647 bytes");
        if (!tool::WriteFileReplacing(context_.machine.files, options_.output, out))
            return fail("cannot write '" + options_.output + "'");

        std::string title = m.name;
        if (!m.version.empty()) title += " " + m.version;
        if (!m.publisher.empty()) title += " (" + m.publisher + ")";
        context_.out << options_.output << ": " << title << ", " << counted(files.size(), "file") << " ("
                     << thousands(total) << " bytes, stored in " << thousands(storedTotal) << "), "
                     << counted(m.registry.size(), "registry value") << ", " << counted(m.shortcuts.size(), "shortcut")
                     << ", Apps & Features entry " << m.id
                     << "; required size "
                     << thousands(static_cast<std::uint64_t>(requiredSize)) << " bytes; " << thousands(out.size())
                     << " bytes written\n";
        return tool::kExitOk;
    }

private:
    std::string chosen(const std::string& given, const std::string& besideTool) {
        return given.empty() ? besideTheTool(besideTool).string() : given;
    }

    std::optional<Bytes> read(const std::string& path, const std::string& what, const std::string& option) {
        auto bytes = tool::ReadFileBytes(context_.machine.files, path);
        if (!bytes)
            tool::ReportFailure(context_, "build",
                                "cannot read the " + what + " '" + path +
                                    "' (build it with scripts/build.sh, or name it with " + option + ")");
        return bytes;
    }

    // The bytes as the pack carries them: compressed with the file's method,
    // or the file itself for "none".
    std::optional<Bytes> store(const manifest::ManifestFile& file, const Bytes& content) {
        if (file.method == manifest::kStoredAsIs) {
            // The install run decompresses every listed file that starts
            // with a method's name: such a file cannot be stored as it is.
            const auto head = compression::ByteView(content).first(std::min(content.size(), compression::kMethodFieldSize));
            if (compression::StagesOfMethod(compression::MethodNameOfField(head))) {
                storeProblem_ = "'" + file.source.string() + "' starts like a compressed file; the setup program "
                                "would decode it: give it a compression method";
                return std::nullopt;
            }
            return content;
        }
        auto stored = compression::encode::CompressFile(file.method, content);
        if (!stored) storeProblem_ = "'" + file.source.string() + "' cannot be compressed with " + file.method;
        return stored;
    }

    int fail(const std::string& message) {
        return tool::ReportFailure(context_, "build", message + "; nothing written");
    }

    tool::Context& context_;
    const BuildOptions& options_;
    std::string storeProblem_;
};

tool::CommandAction declare(CLI::App& app) {
    auto options = std::make_shared<BuildOptions>();
    app.add_option("MANIFEST", options->manifest, "the manifest (TOML); examples/demo/demo.toml describes every key")
        ->required();
    app.add_option("-o,--output", options->output, "the setup program to write")->required();
    app.add_option("--setup-program", options->setupProgram,
                   "the setup program to pack behind (default: build/win/win32/setupclient/setupclient.exe, "
                   "found from setupmaker's place in the build tree)");
    app.add_option("--uninstaller", options->uninstaller,
                   "the uninstaller installed with the application (default: build/win/win32/uninstall/Uninstall.exe, "
                   "found the same way)");
    app.add_flag("-q,--quiet", options->quiet, "no progress lines");
    return [options](tool::Context& context) { return Builder(context, *options).run(); };
}

const tool::RegisterCommand buildRegistration{
    {"build", "MANIFEST -o OUT", "makes the setup program OUT from the manifest: files, script, uninstaller, pack",
     nullptr, "setupmaker build examples/demo/demo.toml -o Setup.exe", &declare}};

} // namespace
