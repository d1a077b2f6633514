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
#include "client/pack/SolidList.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "shared/platform/host/HostFileSystem.h"
#include "tool/Command.h"
#include "client/pack/PackChecks.h"
#include "client/pack/StoredTexts.h"
#include "tool/FileBytes.h"
#include "tool/PackStream.h"
#include "shared/base/Crc32c.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/TextCase.h"
#include "tool/Signing.h"
#include "tool/manifest/Manifest.h"
#include "tool/resources/DefaultSetupIcon.h"
#include "tool/resources/PeResources.h"
#include "tool/resources/ProgramFace.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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
// Solid mode: the files it gathers, and the bytes of one block, which the
// tool holds while it compresses it.
// Blocks are coded as they are read, so neither bounds the tool's memory;
// an lzma block's dictionary (up to 16 MiB) carries from file to file through it.
constexpr std::uint64_t kSolidFileMost = 16 * 1024 * 1024;
constexpr std::uint64_t kSolidBlockMost = 64 * 1024 * 1024;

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
        // The format's limits, from the files' sizes alone: a payload that
        // cannot fit is refused before any of it is read.
        std::vector<std::uint64_t> sourceSizes;
        if (const auto problem = beyondLimits(m, sourceSizes)) return fail(*problem);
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

        // What is not read from a source file is made here, small: the
        // uninstaller and its words.
        std::vector<std::uint64_t> sizes;
        std::uint64_t total = 0;
        Bytes uninstallerTextBytes;
        for (std::size_t i = 0, source = 0; i < files.size(); ++i) {
            const auto& f = files[i];
            if (f.target == manifest::kUninstallerTarget) {
                sizes.push_back(uninstaller->size());
            } else if (f.target == uninstallTextsTarget) {
                const std::string lines = texts::UninstallTexts_Write(uninstallerTexts);
                uninstallerTextBytes.assign(lines.begin(), lines.end());
                sizes.push_back(uninstallerTextBytes.size());
            } else {
                sizes.push_back(sourceSizes[source++]);
            }
            total += sizes.back();
        }
        if (!m.requiredSize && total > kMaxSetupFile) return fail("the files need more than 2147483647 bytes");

        Progress progress(context_.err, &context_.err == &std::cerr && ::isatty(2), options_.quiet, files.size() + 1,
                          total);
        InstallScript script;
        script.Application.ApplicationName = m.name;
        script.Application.ProgramPath = m.program;
        script.Application.StartMenuFolder = m.startMenuFolder;
        for (const auto& f : files) script.Files.push_back({"", f.target, f.keepOnUninstall});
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

        // Every file with its checksum, and one over the whole pack, which
        // the setup program checks before it shows anything. The script
        // goes first: the setup program then knows which files it
        // decompresses before their bytes arrive, and decodes each one as
        // it writes it instead of writing it twice.
        tool::PackStream stream(context_.machine.files, options_.output, pack::PackChecks::Crc32c);
        pack::CarriedTexts_Write(stream.records(), carried);
        std::uint64_t storedTotal = 0;
        const std::uint64_t programSize = program->size();
        // Adds one file made in memory; the others come from their sources.
        auto addMade = [&](const manifest::ManifestFile& f, const Bytes& stored, std::uint64_t size) {
            const std::uint32_t crc = shared::crc32c(stored);
            if (!stream.writeFile(f.target, stored.size(), crc, [&](const tool::BlockSink& take) { return take(stored); }))
                return fail(stream.problem()), false;
            progress.file(f.target, size, stored.size(), f.method);
            storedTotal += stored.size();
            return true;
        };
        {
            auto storedScript = store(scriptFile, scriptBytes);
            if (!storedScript) return fail(storeProblem_);
            if (!addMade(scriptFile, *storedScript, scriptBytes.size())) return tool::kExitFailure;
            storedTotal = 0; // the files' bytes only, as the summary counts files
        }
        tool::Spool fileSpool(context_.machine.files, options_.output);
        SolidBlock block;
        for (std::size_t i = 0; i < files.size(); ++i) {
            auto& f = files[i];
            // A file that joins no block ends the one gathered.
            const bool joins = m.solid && solidMethod(f.method) && sizes[i] <= kSolidFileMost &&
                               f.target != manifest::kUninstallerTarget && f.target != uninstallTextsTarget;
            if (!joins && !block.files.empty() && !writeBlock(stream, fileSpool, block, progress, storedTotal))
                return tool::kExitFailure;
            if (f.target == manifest::kUninstallerTarget || f.target == uninstallTextsTarget) {
                const Bytes& content = f.target == manifest::kUninstallerTarget ? *uninstaller : uninstallerTextBytes;
                auto stored = f.target == manifest::kUninstallerTarget ? storeSmallest(f, content) : store(f, content);
                if (!stored) return fail(storeProblem_);
                if (!addMade(f, *stored, content.size())) return tool::kExitFailure;
            } else if (m.solid && solidMethod(f.method) && sizes[i] <= kSolidFileMost) {
                // Gathered with the files before it that share its method,
                // up to a block's size; a block is written when the next
                // file cannot join it. Only its head is read here.
                const std::string path = platform::HostPathText(f.source);
                const auto input = context_.machine.files.openRead(path);
                Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(sizes[i], compression::kMethodFieldSize)));
                if (!input || input->size() != sizes[i] || input->readAt(0, head) != head.size())
                    return fail("cannot read '" + path + "'");
                // A file that starts like a compressed file keeps its own
                // compressed form: the setup program would decode it again.
                if (compression::StagesOfMethod(compression::MethodNameOfField(head))) {
                    if (!block.files.empty() && !writeBlock(stream, fileSpool, block, progress, storedTotal))
                        return tool::kExitFailure;
                    const auto stored = storeStreamed(stream, fileSpool, f, sizes[i]);
                    if (!stored) return fail(storeProblem_);
                    progress.file(f.target, sizes[i], *stored, f.method);
                    storedTotal += *stored;
                    continue;
                }
                if (!block.files.empty() && (block.method != f.method || block.size + sizes[i] > kSolidBlockMost))
                    if (!writeBlock(stream, fileSpool, block, progress, storedTotal)) return tool::kExitFailure;
                block.method = f.method;
                block.files.push_back({&f, sizes[i]});
                block.size += sizes[i];
            } else {
                const auto stored = storeStreamed(stream, fileSpool, f, sizes[i]);
                if (!stored) return fail(storeProblem_);
                progress.file(f.target, sizes[i], *stored, f.method);
                storedTotal += *stored;
            }
            // Compressed files may grow: a setup past the limit stops here.
            if (programSize + stream.packSize() > kMaxSetupFile)
                return fail("the setup program would be larger than 2,147,483,647 bytes");
        }
        if (!block.files.empty() && !writeBlock(stream, fileSpool, block, progress, storedTotal)) return tool::kExitFailure;
        progress.end();

        // The installed files as they stand after the install run decompressed them.
        const std::int32_t requiredSize = m.requiredSize.value_or(static_cast<std::int32_t>(total));
        const auto nameRecord = pack::ConfigRecord_Build(pack::kAppNameRecordText1, m.name);
        const auto sizeRecord = pack::ConfigRecord_Build(pack::kRequiredSizeRecordText1, std::to_string(requiredSize));
        if (!nameRecord || !sizeRecord) return fail("the application's name cannot be stored in the setup program");
        std::copy(nameRecord->begin(), nameRecord->end(), program->begin() + static_cast<std::ptrdiff_t>(records->appName));
        std::copy(sizeRecord->begin(), sizeRecord->end(),
                  program->begin() + static_cast<std::ptrdiff_t>(records->requiredSize));

        const std::uint64_t outSize = programSize + stream.packSize();
        if (outSize > kMaxSetupFile) return fail("the setup program would be larger than 2,147,483,647 bytes");
        // The image checksum covers the whole file, the pack too: one pass
        // over the pack for the sum, one to write it.
        Bytes& out = *program;
        if (const auto field = resources::PeChecksum_Field(out)) {
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(*field), 4, 0);
            resources::PeChecksumStream sum;
            if (!stream.finish(out, [&](tool::ByteSpan bytes) { return sum.add(bytes), true; }))
                return fail(stream.problem());
            shared::storeLe32(&out[*field], sum.result());
        }
        // Signed last, over the appended pack: the signature goes behind it,
        // outside the program image, where the setup program's search for
        // its pack does not look, and the pack must still pass its check.
        std::uint64_t written = outSize;
        if (signing.wanted()) {
            const auto signedSize = writeSigned(signing, stream, out, m.name + " Setup");
            if (!signedSize) return fail(signProblem_);
            written = *signedSize;
        } else {
            tool::FileReplacement replacement(context_.machine.files, options_.output);
            if (!replacement.created() ||
                !stream.finish(out, [&](tool::ByteSpan bytes) { return replacement.write(bytes); }) ||
                !replacement.commit())
                return fail(stream.problem().empty() ? "cannot write '" + options_.output + "'" : stream.problem());
        }
        std::string title = m.name;
        if (!m.version.empty()) title += " " + m.version;
        if (!m.publisher.empty()) title += " (" + m.publisher + ")";
        context_.out << options_.output << ": " << title << ", " << counted(files.size(), "file") << " ("
                     << thousands(total) << " bytes, stored in " << thousands(storedTotal) << "), "
                     << counted(m.registry.size(), "registry value") << ", " << counted(m.shortcuts.size(), "shortcut")
                     << ", Apps & Features entry " << m.id
                     << "; required size "
                     << thousands(static_cast<std::uint64_t>(requiredSize)) << " bytes; " << thousands(written)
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
        // A file that compression does not shrink goes as it is (the setup
        // program leaves a file that names no method as it came), unless
        // it starts like a compressed file.
        const auto head = compression::ByteView(content).first(std::min(content.size(), compression::kMethodFieldSize));
        if (stored && stored->size() >= content.size() &&
            !compression::StagesOfMethod(compression::MethodNameOfField(head)))
            return content;
        return stored;
    }

    std::optional<Bytes> sign(const tool::SigningSettings& signing, const Bytes& bytes, const std::string& description) {
        return tool::SignProgram(context_.machine.files, signing, options_.signer, bytes, options_.output, description,
                                 signProblem_);
    }

    // Whether the signed program still passes the check its setup program
    // makes before its first page.
    std::optional<std::string> packProblem(const std::string& path) {
        const auto verdict = pack::Pack_Verify(context_.machine.files, path);
        if (verdict.state != pack::PackState::Whole)
            return "the signed setup program's pack fails its check (" +
                   (verdict.problem.empty() ? std::string("no pack found") : verdict.problem) + ")";
        return std::nullopt;
    }

    // The setup program written, signed and checked, then put in the
    // output's place; its size, or nothing with the cause in signProblem_.
    std::optional<std::uint64_t> writeSigned(const tool::SigningSettings& signing, tool::PackStream& stream,
                                             const Bytes& program, const std::string& description) {
        auto& files = context_.machine.files;
        const std::string base = options_.output + "." + tool::UnguessableDigits();
        struct Staged {
            platform::FileSystem& files;
            std::string unsignedPath, signedPath;
            ~Staged() {
                if (files.attributes(unsignedPath)) files.deleteFile(unsignedPath);
                if (files.attributes(signedPath)) files.deleteFile(signedPath);
            }
        } staged{files, base + ".unsigned", base + ".signed"};
        {
            auto file = files.createNew(staged.unsignedPath);
            const bool written = file && stream.finish(program, [&](tool::ByteSpan b) { return file->write(b); }) &&
                                 file->close();
            if (!written) {
                signProblem_ = "cannot write '" + staged.unsignedPath + "' for the signer";
                return std::nullopt;
            }
        }
        if (!tool::SignProgramFile(signing, options_.signer, staged.unsignedPath, staged.signedPath, description,
                                   signProblem_))
            return std::nullopt;
        if (const auto problem = packProblem(staged.signedPath)) {
            signProblem_ = *problem;
            return std::nullopt;
        }
        const auto in = files.openRead(staged.signedPath);
        tool::FileReplacement replacement(files, options_.output);
        if (!in || !replacement.created() ||
            !tool::ReadFileBlocks(*in, 0, in->size(), [&](tool::ByteSpan b) { return replacement.write(b); }) ||
            !replacement.commit()) {
            signProblem_ = in ? "cannot write '" + options_.output + "'"
                              : "the code signer '" + options_.signer + "' wrote no signed program";
            return std::nullopt;
        }
        return in->size();
    }

    // The format's limits, checked from the sizes of the source files
    // (given back in `sizes`) before any is read.
    std::optional<std::string> beyondLimits(const manifest::Manifest& m, std::vector<std::uint64_t>& sizes) {
        const bool uninstallerTexts = std::any_of(m.texts.begin(), m.texts.end(), [](const auto& t) {
            return texts::Text_Info(t.first).shown != texts::Shown::Setup;
        });
        const std::size_t count = m.files.size() + 1 + (uninstallerTexts ? 1 : 0);
        if (count > kInstallScriptMaxEntries)
            return "more than " + std::to_string(kInstallScriptMaxEntries - 1) + " files; the programs count at most " +
                   std::to_string(kInstallScriptMaxEntries) + " with the uninstaller";
        std::uint64_t total = 0, storedAsIs = 0;
        for (const auto& f : m.files) {
            const std::string path = platform::HostPathText(f.source);
            const auto file = context_.machine.files.openRead(path);
            if (!file) return "cannot read '" + path + "'";
            const std::uint64_t size = file->size();
            if (size > kMaxSetupFile)
                return "'" + path + "' is " + thousands(size) + " bytes; a setup carries files of at most " +
                       thousands(kMaxSetupFile) + " bytes";
            if (const auto most = largestCodable(f.method); size > most)
                return "'" + path + "' is " + thousands(size) + " bytes; with " + f.method + " a file holds at most " +
                       thousands(most) + " bytes";
            total += size;
            if (f.method == manifest::kStoredAsIs) storedAsIs += size;
            sizes.push_back(size);
        }
        if (!m.requiredSize && total > kMaxSetupFile) return "the files need more than 2147483647 bytes";
        if (storedAsIs > kMaxSetupFile)
            return "the files stored without compression take " + thousands(storedAsIs) +
                   " bytes; a setup program holds at most " + thousands(kMaxSetupFile);
        return std::nullopt;
    }

    // The most a compressed file of the method can hold: its chunks are
    // limited in number and, with an lz77 stage, in size.
    static std::uint64_t largestCodable(const std::string& method) {
        const auto stages = compression::StagesOfMethod(shared::toLower(method));
        if (!stages) return kMaxSetupFile;
        const bool dictionary =
            std::find(stages->begin(), stages->end(), compression::StageKind::LZ77) != stages->end();
        return std::min<std::uint64_t>(kMaxSetupFile, static_cast<std::uint64_t>(compression::kMaxChunks) *
                                                          (dictionary ? 64 * 1024 : 1000 * 1000));
    }

    // A source file stored in the pack in blocks: compressed into the file
    // spool first (its size and checksum precede it), or copied as it is.
    // The stored size, or nothing with the cause in storeProblem_.
    std::optional<std::uint64_t> storeStreamed(tool::PackStream& stream, tool::Spool& spool,
                                               const manifest::ManifestFile& f, std::uint64_t size) {
        const std::string path = platform::HostPathText(f.source);
        const auto input = context_.machine.files.openRead(path);
        if (!input || input->size() != size) {
            storeProblem_ = "cannot read '" + path + "'" + (input ? " (it changed while the setup was built)" : "");
            return std::nullopt;
        }
        auto unreadable = [&]() -> std::optional<std::uint64_t> {
            storeProblem_ = "cannot read '" + path + "'";
            return std::nullopt;
        };
        auto storeAsIs = [&]() -> std::optional<std::uint64_t> {
            std::uint32_t crc = 0;
            if (!tool::ReadFileBlocks(*input, 0, size, [&](tool::ByteSpan b) { return crc = shared::crc32c(b, crc), true; }))
                return unreadable();
            if (!stream.writeFile(f.target, size, crc, [&](const tool::BlockSink& take) {
                    return tool::ReadFileBlocks(*input, 0, size, take);
                })) {
                storeProblem_ = stream.problem();
                return std::nullopt;
            }
            return size;
        };
        Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(size, compression::kMethodFieldSize)));
        if (input->readAt(0, head) != head.size()) return unreadable();
        const bool headNamesMethod = compression::StagesOfMethod(compression::MethodNameOfField(head)).has_value();
        if (f.method == manifest::kStoredAsIs) {
            // The install run decompresses every listed file that starts
            // with a method's name: such a file cannot be stored as it is.
            if (headNamesMethod) {
                storeProblem_ = "'" + path + "' starts like a compressed file; the setup program "
                                "would decode it: give it a compression method";
                return std::nullopt;
            }
            return storeAsIs();
        }
        spool.clear();
        std::uint64_t at = 0;
        bool readFailed = false;
        std::uint32_t crc = 0;
        const compression::encode::StreamEnds ends{
            [&](std::span<std::uint8_t> buffer) {
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
                const std::size_t n = input->readAt(at, buffer.first(want));
                if (n != want) readFailed = true;
                at += n;
                return n;
            },
            [&] { return readFailed; },
            [&](compression::ByteView bytes) {
                crc = shared::crc32c(bytes, crc);
                return spool.write(bytes);
            },
            size};
        if (!compression::encode::CompressStream(f.method, ends)) {
            if (readFailed) return unreadable();
            storeProblem_ = !spool.problem().empty() ? spool.problem()
                                                     : "'" + path + "' cannot be compressed with " + f.method;
            return std::nullopt;
        }
        const std::uint64_t stored = spool.size();
        // Not shrunk: as it is (see store()).
        if (stored >= size && !headNamesMethod) {
            spool.clear();
            return storeAsIs();
        }
        if (!stream.writeFile(f.target, stored, crc, [&](const tool::BlockSink& take) { return spool.read(take); })) {
            storeProblem_ = stream.problem();
            return std::nullopt;
        }
        spool.clear();
        return stored;
    }

    // Files gathered for one solid block.
    struct SolidBlock {
        struct File {
            const manifest::ManifestFile* file;
            std::uint64_t size;
            std::uint32_t crc = 0; // of its bytes, taken as the block is coded
        };
        std::string method;
        std::vector<File> files;
        std::uint64_t size = 0; // their bytes together
    };

    // Methods whose blocks the setup program decodes as they arrive: those
    // without an lz77 stage (its state carries over from file to file).
    static bool solidMethod(const std::string& method) {
        const auto stages = compression::StagesOfMethod(shared::toLower(method));
        return stages && std::find(stages->begin(), stages->end(), compression::StageKind::LZ77) == stages->end();
    }

    // Whether bytes given piece by piece hold the start of a pack record: a
    // setup that knows no solid blocks reads a block's data as bytes
    // between records, and would take it for one.
    class RecordStartSearch {
    public:
        void add(compression::ByteView bytes) {
            if (found_) return;
            tail_.insert(tail_.end(), bytes.begin(), bytes.end());
            found_ = std::search(tail_.begin(), tail_.end(), start_.begin(), start_.end()) != tail_.end();
            // A start that spans pieces begins in the last bytes.
            if (tail_.size() >= start_.size())
                tail_.erase(tail_.begin(), tail_.end() - static_cast<std::ptrdiff_t>(start_.size() - 1));
        }
        bool found() const { return found_; }

    private:
        const std::string start_ = std::string("'") + pack::stored::kPackTag + "'";
        Bytes tail_;
        bool found_ = false;
    };

    // Writes the gathered block: the list of its files (targets, sizes,
    // checksums; client/pack/SolidList.h), then the block compressed as one
    // file, coded as its files are read (through the spool: the block's size
    // precedes it). A block of one file, or that would not shrink, or whose
    // bytes could be taken for a record, goes as single files instead.
    bool writeBlock(tool::PackStream& stream, tool::Spool& spool, SolidBlock& block, Progress& progress,
                    std::uint64_t& storedTotal) {
        bool single = block.files.size() < 2;
        RecordStartSearch search;
        if (!single) {
            spool.clear();
            // The files one after the other, each checksummed as it passes.
            std::size_t current = 0;
            std::uint64_t at = 0;
            std::unique_ptr<platform::InputFile> input;
            std::string unreadable;
            const compression::encode::StreamEnds ends{
                [&](std::span<std::uint8_t> buffer) -> std::size_t {
                    while (current < block.files.size() && at == block.files[current].size) {
                        ++current;
                        at = 0;
                        input.reset();
                    }
                    if (current == block.files.size() || buffer.empty() || !unreadable.empty()) return 0;
                    auto& member = block.files[current];
                    const std::string path = platform::HostPathText(member.file->source);
                    if (!input) input = context_.machine.files.openRead(path);
                    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), member.size - at));
                    const std::size_t n = input && input->size() == member.size ? input->readAt(at, buffer.first(want)) : 0;
                    if (n != want) {
                        unreadable = path;
                        return 0;
                    }
                    member.crc = shared::crc32c(buffer.first(n), member.crc);
                    at += n;
                    return n;
                },
                [&] { return !unreadable.empty(); },
                [&](compression::ByteView bytes) {
                    search.add(bytes);
                    return spool.write(bytes);
                },
                block.size};
            if (!compression::encode::CompressStream(block.method, ends)) {
                if (!unreadable.empty()) return fail("cannot read '" + unreadable + "'"), false;
                if (!spool.problem().empty()) return fail(spool.problem()), false;
                single = true; // the method cannot code it as one: each file alone says why
            }
            single = single || spool.size() >= block.size || search.found();
        }
        // The files' list, compressed like the block: a few bytes a file.
        std::optional<Bytes> list;
        if (!single) {
            std::vector<pack::SolidListEntry> entries;
            for (const auto& member : block.files)
                entries.push_back({member.file->target, static_cast<std::int64_t>(member.size), member.crc});
            list = compression::encode::CompressFile(block.method, pack::SolidList_Write(entries));
            RecordStartSearch listSearch;
            if (list) listSearch.add(*list);
            // (A list that could be taken for a record: a record a file.)
            if (!list || listSearch.found()) list.reset();
        }
        for (const auto& member : block.files) {
            if (single) {
                const auto stored = storeStreamed(stream, spool, *member.file, member.size);
                if (!stored) return fail(storeProblem_), false;
                progress.file(member.file->target, member.size, *stored, member.file->method);
                storedTotal += *stored;
                continue;
            }
            if (!list)
                stream.records().record(pack::kSolidFileCode, member.file->target, std::to_string(member.size),
                                        pack::Checksum_Text(member.crc));
            progress.file(member.file->target, member.size, 0, member.file->method + ", solid");
        }
        if (!single) {
            if (list && !stream.writeSolidList(*list)) return fail(stream.problem()), false;
            if (!stream.writeSolidBlock(spool.size(), [&](const tool::BlockSink& take) { return spool.read(take); }))
                return fail(stream.problem()), false;
            storedTotal += spool.size() + (list ? list->size() : 0);
            spool.clear();
        }
        block = SolidBlock{};
        return true;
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
