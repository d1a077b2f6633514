// build: one manifest makes a complete setup program. The manifest is read and
// checked first (tool/manifest/Manifest.h); every file is compressed with its
// method; the installation script Install.dat lists them with the
// uninstaller, which goes into the installation folder (stored with the
// method that makes it smallest); the pack with all of
// them is appended to a copy of the setup program, whose configuration
// records get the application's name and required size. The result is
// written the tool's one way (tool/FileBytes.h: a new file under an
// unguessable name, renamed over the output), and never over an input.
//
// Nothing depends on the time or the order of a folder listing, so the same
// manifest and inputs give the same bytes.
#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "client/pack/CarriedTexts.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/PackWriter.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "shared/platform/host/HostFileSystem.h"
#include "tool/Command.h"
#include "client/pack/PackChecks.h"
#include "tool/FileBytes.h"
#include "tool/Signing.h"
#include "tool/manifest/Manifest.h"
#include "tool/resources/DefaultSetupIcon.h"
#include "tool/resources/PeResources.h"
#include "tool/resources/ProgramFace.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
    // Signing from the command line: credentials given here replace the
    // manifest's [signing] credentials, each other value its own.
    tool::SigningSettings signing;
    std::string signer = "osslsigncode";
    bool unsigned_ = false;
};

tool::SigningSettings chosenSigning(const tool::SigningSettings& fromManifest, const tool::SigningSettings& given) {
    tool::SigningSettings s = fromManifest;
    if (given.wanted()) {
        s.certificate = given.certificate;
        s.key = given.key;
        s.pkcs12 = given.pkcs12;
    }
    if (!given.passwordVariable.empty() || !given.passwordFile.empty()) {
        s.passwordVariable = given.passwordVariable;
        s.passwordFile = given.passwordFile;
    }
    if (!given.timestampUrl.empty()) s.timestampUrl = given.timestampUrl;
    return s;
}

// The folder of the running setupmaker.
fs::path toolFolder() {
#ifdef _WIN32
    std::wstring self(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0 || n >= self.size()) return {};
    self.resize(n);
    return fs::path(self).parent_path();
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
#endif
}

// A program of the Windows build (`relative` below its win32/ folder), found
// from the tool's own place: in the build trees (build/native/tool/setupmaker
// and build/win/tool/setupmaker.exe -> build/win/win32/...), installed
// (<prefix>/bin/setupmaker -> <prefix>/share/installer/NAME), or beside the
// tool. The first place that holds it; the build tree's when none does.
fs::path besideTheTool(const fs::path& relative) {
    const fs::path folder = toolFolder();
    if (folder.empty()) return relative;
    const fs::path places[] = {folder / "../../win/win32" / relative, folder / "../win32" / relative,
                               folder / "../share/installer" / relative.filename(), folder / relative.filename()};
    for (const auto& place : places) {
        std::error_code ec;
        if (fs::is_regular_file(place, ec)) return place.lexically_normal();
    }
    return places[0].lexically_normal();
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
        const auto loaded = manifest::Manifest_Load(platform::HostPath(options_.manifest));
        if (!loaded.manifest) {
            for (const auto& error : loaded.errors) context_.err << error << '\n';
            return tool::ReportFailure(context_, "build",
                                       std::to_string(loaded.errors.size()) +
                                           (loaded.errors.size() == 1 ? " error" : " errors") +
                                           " in the manifest; nothing written");
        }
        const manifest::Manifest& m = *loaded.manifest;
        const tool::SigningSettings signing =
            options_.unsigned_ ? tool::SigningSettings{} : chosenSigning(m.signing, options_.signing);
        if (const auto problem = tool::SigningProblem(signing)) return fail(*problem);

        const std::string programPath = chosen(options_.setupProgram, "setupclient/setupclient.exe");
        const std::string uninstallerPath = chosen(options_.uninstaller, "uninstall/Uninstall.exe");
        // The output replaces whatever has its name: never one of the inputs.
        std::vector<tool::CommandInput> inputs = {{"the manifest", options_.manifest},
                                                  {"the setup program", programPath},
                                                  {"the uninstaller", uninstallerPath}};
        for (const auto& f : m.files)
            inputs.push_back({"the source", platform::HostPathText(f.source)});
        if (!m.icon.empty()) inputs.push_back({"the icon", platform::HostPathText(m.icon)});
        if (const auto conflict = tool::OutputConflict(context_.machine.files, options_.output, inputs))
            return fail(*conflict);
        auto program = read(programPath, "setup program", "--setup-program");
        auto uninstaller = read(uninstallerPath, "uninstaller", "--uninstaller");
        if (!program || !uninstaller) return tool::kExitFailure;
        if (!pack::ConfigRecords_Find(*program))
            return fail("'" + programPath + "' holds no configuration records: is it the setup program?");
        if (tool::HoldsPackStartMarker(*program))
            return fail("'" + programPath + "' already carries a pack; give the setup program as built");

        // Both programs carry the application's icon and version information;
        // without an icon of its own the setup shows the project's, the
        // uninstaller keeps its own.
        std::optional<resources::IconFile> icon;
        const auto defaultIcon = resources::DefaultSetupIcon();
        auto setupIcon = resources::IconFile_Parse(resources::Bytes(defaultIcon.begin(), defaultIcon.end()));
        if (!m.icon.empty()) {
            const auto iconBytes = tool::ReadFileBytes(context_.machine.files, platform::HostPathText(m.icon));
            if (!iconBytes) return fail("cannot read the icon '" + platform::HostPathText(m.icon) + "'");
            auto parsed = resources::IconFile_Parse(*iconBytes);
            if (!parsed.value) return fail("the icon '" + platform::HostPathText(m.icon) + "' is " + parsed.error);
            icon = std::move(parsed.value);
        }
        if (icon) setupIcon.value = icon;
        if (!withFace(*program, programPath, m, setupIcon.value, "Setup") ||
            !withFace(*uninstaller, uninstallerPath, m, icon, "Uninstall"))
            return fail(storeProblem_);
        // The installed uninstaller carries its own signature: signed after
        // its face is written (a signed program's resources stay as signed)
        // and before it is packed.
        if (signing.wanted()) {
            uninstaller = sign(signing, *uninstaller, m.name + " Uninstall");
            if (!uninstaller) return fail(signProblem_);
        }
        const auto records = pack::ConfigRecords_Find(*program);
        if (!records) return fail("'" + programPath + "' lost its configuration records");

        std::vector<manifest::ManifestFile> files = m.files;
        files.push_back({uninstallerPath, std::string(manifest::kUninstallerTarget), m.defaultMethod, true, 0});
        // The uninstaller's words go beside it, in the file it reads first.
        pack::CarriedTexts carried;
        std::vector<std::pair<texts::TextId, std::string>> uninstallerTexts;
        for (const auto& [id, text] : m.texts) {
            const texts::Shown shown = texts::Text_Info(id).shown;
            if (shown != texts::Shown::Uninstall) carried.texts.emplace_back(id, text);
            if (shown != texts::Shown::Setup) uninstallerTexts.emplace_back(id, text);
        }
        const std::string uninstallTextsTarget = std::string("%userdir%\\") + texts::kUninstallTextsFile;
        if (!uninstallerTexts.empty()) files.push_back({"", uninstallTextsTarget, m.defaultMethod, false, 0});
        carried.licence = m.licenceText;
        if (!m.version.empty()) carried.version = m.version;
        if (files.size() > kInstallScriptMaxEntries)
            return fail("more than " + std::to_string(kInstallScriptMaxEntries - 1) + " files; the programs count at most " +
                        std::to_string(kInstallScriptMaxEntries) + " with the uninstaller");

        std::vector<Bytes> contents;
        std::uint64_t total = 0;
        for (const auto& f : files) {
            std::optional<Bytes> content;
            if (f.target == manifest::kUninstallerTarget) {
                content = uninstaller;
            } else if (f.target == uninstallTextsTarget) {
                const std::string lines = texts::UninstallTexts_Write(uninstallerTexts);
                content = Bytes(lines.begin(), lines.end());
            } else {
                content = tool::ReadFileBytes(context_.machine.files, platform::HostPathText(f.source));
            }
            if (!content) return fail("cannot read '" + platform::HostPathText(f.source) + "'");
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
            auto stored = files[i].target == manifest::kUninstallerTarget ? storeSmallest(files[i], contents[i])
                                                                          : store(files[i], contents[i]);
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
        const bool machineScope = m.scope == "machine";
        const auto appsEntry = AppsEntry_ScriptEntries(m.id, m.name, m.version, m.publisher, total,
                                                       machineScope ? kAppsEntryMachineRoot : kAppsEntryRoot);
        script.RegistryEntries.insert(script.RegistryEntries.end(), appsEntry.begin(), appsEntry.end());
        script.Shortcuts = m.shortcuts;
        script.MachineScope = machineScope;
        script.DesktopShortcut = m.desktopShortcut;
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
        pack::CarriedTexts_Write(writer, carried);
        for (const auto& p : packed) writer.writeFile(p.target, p.stored);
        Bytes& out = *program;
        const Bytes packBytes = writer.sealed();
        out.insert(out.end(), packBytes.begin(), packBytes.end());
        if (out.size() > kMaxSetupFile) return fail("the setup program would be larger than 2,147,483,647 bytes");
        // The image checksum covers the whole file, the pack too.
        resources::PeChecksum_Update(out);
        // Signed last, over the appended pack: the signature goes behind it,
        // outside the program image, where the setup program's search for
        // its pack does not look, and the pack must still pass its check.
        if (signing.wanted()) {
            auto signedSetup = sign(signing, out, m.name + " Setup");
            if (!signedSetup) return fail(signProblem_);
            if (const auto problem = packProblem(*signedSetup)) return fail(*problem);
            out = std::move(*signedSetup);
        }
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
                     << " bytes written" << (signing.wanted() ? ", signed" : "") << "\n";
        return tool::kExitOk;
    }

private:
    // The program's resources with the application's icon (when the manifest
    // names one), its version information and, for a setup for every user of
    // the machine, the request for elevation.
    bool withFace(Bytes& program, const std::string& path, const manifest::Manifest& m,
                  const std::optional<resources::IconFile>& icon, const std::string& role) {
        auto list = resources::PeResources_Read(program);
        if (!list.value) return faceProblem(path, list.error);
        if (icon) resources::ProgramFace_SetIcon(*list.value, *icon);
        resources::VersionFacts facts;
        facts.number = resources::Version_Parse(m.version).value_or(resources::VersionNumber{});
        facts.strings = {{"CompanyName", m.publisher},   {"FileDescription", m.name + " " + role},
                         {"FileVersion", m.version},     {"LegalCopyright", m.copyright},
                         {"ProductName", m.name},        {"ProductVersion", m.version}};
        resources::ProgramFace_SetVersion(*list.value, resources::VersionInfo_Build(facts));
        if (m.scope == "machine")
            if (const auto problem = resources::ProgramFace_RequireAdministrator(*list.value))
                return faceProblem(path, *problem);
        auto rewritten = resources::PeResources_Replace(program, *list.value);
        if (!rewritten.value) return faceProblem(path, rewritten.error);
        program = std::move(*rewritten.value);
        return true;
    }

    bool faceProblem(const std::string& path, const std::string& problem) {
        storeProblem_ = "'" + path + "': " + problem;
        return false;
    }

    std::string chosen(const std::string& given, const std::string& besideTool) {
        return given.empty() ? platform::HostPathText(besideTheTool(besideTool)) : given;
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
                storeProblem_ = "'" + platform::HostPathText(file.source) + "' starts like a compressed file; the setup program "
                                "would decode it: give it a compression method";
                return std::nullopt;
            }
            return content;
        }
        auto stored = compression::encode::CompressFile(file.method, content);
        if (!stored) storeProblem_ = "'" + platform::HostPathText(file.source) + "' cannot be compressed with " + file.method;
        return stored;
    }

    std::optional<Bytes> sign(const tool::SigningSettings& signing, const Bytes& bytes, const std::string& description) {
        return tool::SignProgram(context_.machine.files, signing, options_.signer, bytes, options_.output, description,
                                 signProblem_);
    }

    // Whether the signed program still passes the check its setup program
    // makes before its first page.
    std::optional<std::string> packProblem(const Bytes& bytes) {
        auto& files = context_.machine.files;
        const std::string staged = options_.output + "." + tool::UnguessableDigits() + ".check";
        auto file = files.createNew(staged);
        if (!file) return "cannot write '" + staged + "' to check the signed setup program";
        const bool written = file->write(bytes) && file->close();
        file.reset();
        const auto verdict = written ? pack::Pack_Verify(files, staged) : pack::PackVerdict{};
        files.deleteFile(staged);
        if (!written) return "cannot write '" + staged + "' to check the signed setup program";
        if (verdict.state != pack::PackState::Whole)
            return "the signed setup program's pack fails its check (" +
                   (verdict.problem.empty() ? std::string("no pack found") : verdict.problem) + ")";
        return std::nullopt;
    }

    // The uninstaller is the same program in every setup and each setup
    // program decodes every method: it goes in with whichever stores it in
    // the fewest bytes (the first of kMethods among equals), whatever the
    // manifest's own method.
    std::optional<Bytes> storeSmallest(manifest::ManifestFile& file, const Bytes& content) {
        std::optional<Bytes> best;
        for (const auto method : manifest::kMethods) {
            manifest::ManifestFile candidate = file;
            candidate.method = std::string(method);
            auto stored = store(candidate, content);
            if (stored && (!best || stored->size() < best->size())) {
                best = std::move(stored);
                file.method = candidate.method;
            }
        }
        if (best) storeProblem_.clear();
        return best;
    }

    int fail(const std::string& message) {
        return tool::ReportFailure(context_, "build", message + "; nothing written");
    }

    tool::Context& context_;
    const BuildOptions& options_;
    std::string storeProblem_;
    std::string signProblem_;
};

tool::CommandAction declare(CLI::App& app) {
    auto options = std::make_shared<BuildOptions>();
    app.add_option("MANIFEST", options->manifest, "the manifest (TOML); examples/demo/demo.toml describes every key")
        ->required();
    app.add_option("-o,--output", options->output, "the setup program to write")->required();
    app.add_option("--setup-program", options->setupProgram,
                   "the setup program to pack behind (default: setupclient.exe found from setupmaker's place: "
                   "build/win/win32/setupclient/ in the build tree, ../share/installer/ installed, or beside it)");
    app.add_option("--uninstaller", options->uninstaller,
                   "the uninstaller installed with the application (default: build/win/win32/uninstall/Uninstall.exe, "
                   "found the same way)");
    app.add_flag("-q,--quiet", options->quiet, "no progress lines");
    app.add_option("--sign-pkcs12", options->signing.pkcs12,
                   "sign Uninstall.exe and the setup program with the certificate and key of this PKCS#12 file");
    app.add_option("--sign-certificate", options->signing.certificate, "sign with this certificate (PEM or DER) ...");
    app.add_option("--sign-key", options->signing.key, "... and its private key");
    app.add_option("--sign-password-env", options->signing.passwordVariable,
                   "the environment variable that holds the password of the key or PKCS#12 file");
    app.add_option("--sign-password-file", options->signing.passwordFile, "the file that holds that password");
    app.add_option("--timestamp-url", options->signing.timestampUrl,
                   "the RFC 3161 time-stamping server that timestamps the signatures");
    app.add_option("--signer", options->signer, "the code signer osslsigncode (default: found on PATH)");
    app.add_flag("--unsigned", options->unsigned_, "no signing, even when the manifest has a [signing] table");
    return [options](tool::Context& context) { return Builder(context, *options).run(); };
}

const tool::RegisterCommand buildRegistration{
    {"build", "MANIFEST -o OUT", "makes the setup program OUT from the manifest: files, script, uninstaller, pack",
     nullptr, "setupmaker build examples/demo/demo.toml -o Setup.exe", &declare}};

} // namespace
