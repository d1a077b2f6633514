// pack, configure, inspect and extract: packs appended to programs, and the
// setup program's two configuration records.
//
// The pack list is text, one command a line ("#" starts a comment line):
//
//     file SOURCE => TARGET        writes SOURCE's bytes to TARGET (SOURCE relative to the list)
//     run COMMANDLINE              starts a program
//     run-with-args COMMANDLINE    the same, with the extractor's own arguments added
//     end                          ends the extracting program
//     delete PATH                  deletes a file
//     close-window TITLE           asks the first window whose title holds TITLE to close
//     delete-after-close PATH      deletes a file if the last close-window succeeded
//     nested PATH [@ POSITION]     processes the pack in PATH (from POSITION, default 1)
//     pause SECONDS                waits
//
// Targets and paths may start with the placeholders the extractor knows
// (%userdir%\, %currentdir%\, %windir%\, ...) or with "?\" (a directory the
// user types in).
#include "client/compression/DecodingFile.h"
#include "client/pack/CarriedTexts.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "client/pack/PackChecks.h"
#include "client/pack/PackLayout.h"
#include "client/pack/PackWalk.h"
#include "client/pack/PackWriter.h"
#include "client/pack/Record.h"
#include "client/pack/SolidList.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/TextEncoding.h"
#include "tool/Command.h"
#include "tool/FileBytes.h"
#include "tool/OutputPlace.h"
#include "tool/PackStream.h"
#include "shared/base/Crc32c.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <ostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kMaxPackFile = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

using tool::ReadFileBytes;
using tool::WriteFileReplacing;

// A text a record can carry unchanged: codes below 32 would not come back.
bool carriable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string commandName(std::int16_t code) {
    switch (static_cast<pack::PackCommand>(code)) {
    case pack::PackCommand::WriteFile: return "WriteFile";
    case pack::PackCommand::RunProgram: return "RunProgram";
    case pack::PackCommand::EndProgram: return "EndProgram";
    case pack::PackCommand::RunProgramWithArguments: return "RunProgramWithArguments";
    case pack::PackCommand::RemoveFile: return "RemoveFile";
    case pack::PackCommand::CloseWindow: return "CloseWindow";
    case pack::PackCommand::RemoveFileAfterClose: return "RemoveFileAfterClose";
    case pack::PackCommand::ExtractNestedPack: return "ExtractNestedPack";
    case pack::PackCommand::Pause: return "Pause";
    }
    if (code == pack::kPackCheckCode) return "PackCheck";
    if (code == pack::kFileCheckCode) return "FileCheck";
    if (code == pack::kUtf8MarkCode) return "Utf8Mark";
    if (code == pack::kSetupTextCode) return "SetupText";
    if (code == pack::kSolidFileCode) return "SolidFile";
    if (code == pack::kSolidBlockCode) return "SolidBlock";
    if (code == pack::kSolidListCode) return "SolidList";
    return code == 0 ? "invalid record" : "unknown command";
}

// ---------------------------------------------------------------- pack

// One line of the list, for the verb that writes its record.
struct ListLine {
    tool::Context& context;
    const fs::path& listDir;
    const std::string& rest; // the line after the verb, trimmed
    tool::PackStream& writer;
    std::vector<tool::CommandInput>& sources; // every file read, which the output must not replace
};

// What a line may hold after its verb.
bool anyText(const std::string&) { return true; }
bool someText(const std::string& rest) { return !rest.empty(); }
bool noText(const std::string& rest) { return rest.empty(); }
bool seconds(const std::string& rest) { return pack::Record_LeadingNumber(rest).has_value(); }

// The problem with the line, or nothing once its record is written.
using WriteRecord = std::optional<std::string> (*)(const ListLine& line);

std::optional<std::string> writeFile(const ListLine& line) {
    const auto arrow = line.rest.find("=>");
    if (arrow == std::string::npos) return "expected 'file SOURCE => TARGET'";
    const std::string source = trim(line.rest.substr(0, arrow));
    const std::string target = trim(line.rest.substr(arrow + 2));
    if (source.empty() || target.empty() || target.back() == '\\')
        return "expected 'file SOURCE => TARGET' with a target file name";
    const fs::path sourcePath = fs::path(source).is_absolute() ? fs::path(source) : line.listDir / source;
    // In blocks: a file's size comes first, its bytes are never all held.
    const auto data = line.context.machine.files.openRead(sourcePath.string());
    if (!data) return "cannot read '" + sourcePath.string() + "'";
    line.sources.push_back({"the source", sourcePath.string()});
    const std::uint64_t size = data->size();
    if (size > kMaxPackFile) return "'" + source + "' is too large for a pack";
    std::uint32_t crc = 0;
    if (!tool::ReadFileBlocks(*data, 0, size, [&](tool::ByteSpan b) { return crc = shared::crc32c(b, crc), true; }))
        return "cannot read '" + sourcePath.string() + "'";
    if (!line.writer.writeFile(target, size, crc, [&](const tool::BlockSink& take) {
            return tool::ReadFileBlocks(*data, 0, size, take);
        }))
        return line.writer.problem();
    return std::nullopt;
}

std::optional<std::string> writeNested(const ListLine& line) {
    std::string path = line.rest;
    std::int32_t position = 1;
    if (const auto at = line.rest.rfind(" @ "); at != std::string::npos) {
        path = trim(line.rest.substr(0, at));
        const std::string number = trim(line.rest.substr(at + 3));
        const auto value = pack::Record_LeadingNumber(number);
        if (!value || number.find_first_not_of("0123456789") != std::string::npos ||
            !pack::Record_RoundToInt32(*value))
            return "the position after '@' must be a whole number";
        position = *pack::Record_RoundToInt32(*value);
    }
    line.writer.records().extractNestedPack(path, position);
    return std::nullopt;
}

// A verb whose record carries the rest of the line as it is.
template <void (pack::PackWriter::*call)(const std::string&)>
std::optional<std::string> writeText(const ListLine& line) {
    (line.writer.records().*call)(line.rest);
    return std::nullopt;
}

std::optional<std::string> writeEnd(const ListLine& line) {
    line.writer.records().endProgram();
    return std::nullopt;
}

struct Verb {
    std::string_view name;
    bool (*fits)(const std::string& rest);
    WriteRecord write;
};

constexpr Verb kVerbs[] = {
    {"file", anyText, writeFile},
    {"run", someText, writeText<&pack::PackWriter::runProgram>},
    {"run-with-args", someText, writeText<&pack::PackWriter::runProgramWithArguments>},
    {"end", noText, writeEnd},
    {"delete", someText, writeText<&pack::PackWriter::removeFile>},
    {"close-window", someText, writeText<&pack::PackWriter::closeWindow>},
    {"delete-after-close", someText, writeText<&pack::PackWriter::removeFileAfterClose>},
    {"nested", someText, writeNested},
    {"pause", seconds, writeText<&pack::PackWriter::pause>},
};

std::string verbNames() {
    std::string names;
    for (const auto& verb : kVerbs) names += (names.empty() ? "" : ", ") + std::string(verb.name);
    return names;
}

bool buildPack(tool::Context& context, const std::string& listPath, tool::PackStream& writer,
               std::vector<tool::CommandInput>& sources) {
    const auto listBytes = tool::ReadInputFile(context, "pack", listPath);
    if (!listBytes) return false;
    const fs::path listDir = fs::path(listPath).parent_path();
    std::istringstream lines(std::string(listBytes->begin(), listBytes->end()));
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) {
        tool::ReportFailure(context, "pack", listPath + ":" + std::to_string(number) + ": " + message);
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
        if (!carriable(rest)) return fail("control characters cannot be carried in a pack");
        if (!shared::isValidUtf8(line)) return fail("the line is not UTF-8: " + shared::utf8Shown(line));

        const auto known = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                        [&](const Verb& v) { return v.name == verb && v.fits(rest); });
        if (known == std::end(kVerbs)) return fail("cannot read '" + line + "' (commands: " + verbNames() + ")");
        if (const auto problem = known->write({context, listDir, rest, writer, sources})) return fail(*problem);
        // Its records themselves (not the data) must fit the reader's limit.
        if (writer.longestRecord() > pack::kMaxRecordLength) return fail("the record is longer than 32767 bytes");
    }
    return true;
}

int packCommand(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) return tool::UsageError(context, "pack");
    tool::PackStream writer(context.machine.files, args[1], pack::PackChecks::Crc32c);
    std::vector<tool::CommandInput> inputs = {{"the list", args[0]}};
    if (!buildPack(context, args[0], writer, inputs)) return tool::kExitFailure;
    if (args.size() == 3) inputs.push_back({"the program", args[2]});
    if (const auto conflict = tool::OutputConflict(context.machine.files, args[1], inputs))
        return tool::ReportFailure(context, "pack", *conflict + "; nothing written");
    Bytes program;
    if (args.size() == 3) {
        const auto read = tool::ReadInputFile(context, "pack", args[2]);
        if (!read) return tool::kExitFailure;
        // The extractor would take a marker in the program for the pack's start.
        if (tool::HoldsPackStartMarker(*read))
            return tool::ReportFailure(context, "pack", "'" + args[2] + "' already holds a pack start marker");
        program = *read;
    }
    if (program.size() + writer.packSize() > kMaxPackFile)
        return tool::ReportFailure(context, "pack", "the result would be larger than 2,147,483,647 bytes");
    tool::FileReplacement out(context.machine.files, args[1]);
    if (!out.created() || !writer.finish(program, [&](tool::ByteSpan b) { return out.write(b); }) || !out.commit())
        return tool::ReportFailure(context, "pack", "cannot write '" + args[1] + "'");
    return tool::kExitOk;
}

// ---------------------------------------------------------------- configure

int configureCommand(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 3) return tool::UsageError(context, "configure");
    const std::string& programPath = args[0];
    const std::string& appName = args[1];
    const std::string& sizeText = args[2];
    if (sizeText.empty() || sizeText.find_first_not_of("0123456789") != std::string::npos ||
        sizeText.size() > 10 || std::stoull(sizeText) > static_cast<unsigned long long>(kMaxPackFile))
        return tool::ReportFailure(context, "configure", "the size must be a whole number of bytes up to 2147483647");
    const auto nameRecord = pack::ConfigRecord_Build(pack::kAppNameRecordText1, appName);
    const auto sizeRecord = pack::ConfigRecord_Build(pack::kRequiredSizeRecordText1, sizeText);
    if (!nameRecord || !sizeRecord)
        return tool::ReportFailure(context, "configure",
                                   "the application name must be UTF-8 of at most " +
                                       std::to_string(pack::kConfigValueLength) +
                                       " bytes without control characters");
    auto bytes = tool::ReadInputFile(context, "configure", programPath);
    if (!bytes) return tool::kExitFailure;
    const auto at = pack::ConfigRecords_Find(*bytes);
    if (!at) return tool::ReportFailure(context, "configure", "'" + programPath + "' holds no configuration records");
    std::copy(nameRecord->begin(), nameRecord->end(), bytes->begin() + static_cast<std::ptrdiff_t>(at->appName));
    std::copy(sizeRecord->begin(), sizeRecord->end(), bytes->begin() + static_cast<std::ptrdiff_t>(at->requiredSize));
    if (!WriteFileReplacing(context.machine.files, programPath, *bytes))
        return tool::ReportFailure(context, "configure", "cannot write '" + programPath + "'");
    return tool::kExitOk;
}

// ---------------------------------------------------------------- solid blocks

// A compressed file of the pack (a solid block or list) decoded in memory,
// at most `most` bytes; nothing when it cannot be decoded whole.
std::optional<Bytes> decodedData(tool::Context& context, platform::InputFile& pack, const pack::WalkedRecord& r,
                                 std::int64_t most) {
    if (r.dataSize < 0) return std::nullopt;
    class Collect final : public platform::OutputFile {
    public:
        Collect(Bytes& bytes, std::int64_t most) : bytes_(bytes), most_(most) {}
        bool write(std::span<const std::uint8_t> b) override {
            if (static_cast<std::int64_t>(bytes_.size() + b.size()) > most_) return false;
            bytes_.insert(bytes_.end(), b.begin(), b.end());
            return true;
        }
        bool flush() override { return true; }
        bool close() override { return true; }

    private:
        Bytes& bytes_;
        std::int64_t most_;
    };
    Bytes decoded;
    compression::RandomGenerator random;
    compression::Decompressor decompressor(context.machine, random, nullptr);
    compression::DecodingFile decoder(decompressor, std::make_unique<Collect>(decoded, most), true);
    const bool read = tool::ReadFileBlocks(pack, static_cast<std::uint64_t>(r.read.recordEnd),
                                           static_cast<std::uint64_t>(r.dataSize),
                                           [&](tool::ByteSpan b) { return decoder.write(b); });
    if (!read || !decoder.close() || decoder.form() != compression::DecodingFile::Form::Decoded) return std::nullopt;
    return decoded;
}

// A SolidList's files, their data checked against the record's checksum;
// nothing when the list cannot be read whole.
std::optional<std::vector<pack::SolidListEntry>> solidList(tool::Context& context, platform::InputFile& pack,
                                                           const pack::WalkedRecord& r) {
    const auto crc = pack::Checksum_Parse(r.parsed.Text1);
    if (!crc || r.dataSize < 0) return std::nullopt;
    std::uint32_t dataCrc = 0;
    if (!tool::ReadFileBlocks(pack, static_cast<std::uint64_t>(r.read.recordEnd), static_cast<std::uint64_t>(r.dataSize),
                              [&](tool::ByteSpan b) { return dataCrc = shared::crc32c(b, dataCrc), true; }) ||
        dataCrc != *crc)
        return std::nullopt;
    const auto decoded = decodedData(context, pack, r, static_cast<std::int64_t>(pack::kSolidListMost));
    return decoded ? pack::SolidList_Parse(*decoded) : std::nullopt;
}

// ---------------------------------------------------------------- walking a pack

// The records in the order the setup program's extractor takes them (no
// nested packs), through the extractor's own walk; with beyondEnd, also the
// records behind the end record, which the setup never reaches.
struct WalkedPack {
    std::int64_t markerAt = 0;
    std::vector<pack::WalkedRecord> records;
    // Where the walk ended, and whether it ended by taking the end record.
    std::int64_t endPosition = 0;
    bool endRecordTaken = false;
    shared::TextForm textForm = shared::TextForm::CodePage1252;
};

WalkedPack walkPack(platform::FileSystem& files, const std::string& path, bool beyondEnd) {
    pack::PackWalk walk(files, path, 1, pack::stored::kPackKey);
    if (beyondEnd) walk.goBeyondEnd();
    WalkedPack out;
    out.markerAt = walk.markerAt();
    while (auto record = walk.next()) out.records.push_back(std::move(*record));
    out.endPosition = walk.position();
    out.endRecordTaken = walk.endRecordTaken();
    out.textForm = walk.textForm();
    return out;
}

std::string quoted(const std::string& s) { return '"' + s + '"'; }

// What the setup program finds when it checks the pack before its first
// page, with the form of the check records it reads.
std::string checksLine(const pack::PackVerdict& verdict) {
    const std::string form = std::string("(") + pack::kChecksumName +
                             "; 820 PackCheck behind the marker: the bytes that follow it and the checksum of all "
                             "but itself; 821 FileCheck before each WriteFile: its data's checksum)";
    switch (verdict.state) {
    case pack::PackState::Whole:
        return "checks: whole: " + std::to_string(verdict.checkedBytes) + " bytes from the marker on, " +
               std::to_string(verdict.fileChecks) + " files with their own checksum " + form;
    case pack::PackState::Unchecked: return "checks: none (a pack without check records; the setup takes it)";
    case pack::PackState::NoPack: return "checks: no pack";
    case pack::PackState::Damaged:
        return "checks: DAMAGED, the setup refuses it: " + verdict.problem + (verdict.checked ? " " + form : "");
    }
    return {};
}

int inspectCommand(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1) return tool::UsageError(context, "inspect");
    const std::string& path = args[0];
    platform::FileSystem& files = context.machine.files;
    const auto bytes = tool::ReadInputFile(context, "inspect", path);
    if (!bytes) return tool::kExitFailure;
    if (const auto at = pack::ConfigRecords_Find(*bytes)) {
        auto text = [&](std::size_t o) {
            return std::string(bytes->begin() + static_cast<std::ptrdiff_t>(o),
                               bytes->begin() + static_cast<std::ptrdiff_t>(o + pack::kConfigRecordLength));
        };
        const auto values =
            pack::Setup_DecodeConfigRecords(text(at->appName), text(at->requiredSize), pack::stored::kSetupKey);
        context.out << "configuration: AppName " << quoted(values.AppName) << ", RequiredSize "
                    << values.RequiredSize << " (records at offsets " << at->appName << " and " << at->requiredSize
                    << ")\n";
    }
    const WalkedPack walked = walkPack(files, path, true);
    const pack::PackVerdict verdict = pack::Pack_Verify(files, path);
    if (walked.markerAt == 0) {
        context.out << "no pack\n";
        if (verdict.state == pack::PackState::Damaged) context.out << checksLine(verdict) << '\n';
        return tool::kExitOk;
    }
    context.out << "pack start marker at position " << walked.markerAt << '\n';
    // The counts are of the commands the setup program acts on; check
    // records are counted on their own line.
    std::int64_t recordCount = 0, fileCount = 0, dataBytes = 0, beyondCount = 0;
    const auto packFile = files.openRead(path);
    for (const auto& r : walked.records) {
        const auto& p = r.parsed;
        context.out << r.read.recordStart << '-' << r.read.recordEnd << ": " << p.Code << ' ' << commandName(p.Code);
        if (p.Code != 0) {
            context.out << " text2 " << quoted(p.Text2) << " text3 " << quoted(p.Text3);
            if (!p.Text1.empty()) context.out << " text1 " << quoted(p.Text1);
        }
        if (r.textNotUtf8) context.out << " (a text that is not UTF-8)";
        if (r.dataSize >= 0) context.out << ", " << r.dataSize << " data bytes";
        // A list's files, as SolidFile records would show them.
        std::optional<std::vector<pack::SolidListEntry>> listed;
        if (p.Code == pack::kSolidListCode && packFile) {
            listed = solidList(context, *packFile, r);
            context.out << (listed ? ", " + std::to_string(listed->size()) + " files" : ", UNREADABLE");
            for (const auto& e : listed ? *listed : std::vector<pack::SolidListEntry>{})
                context.out << "\n    " << quoted(e.target) << ' ' << e.size << ' ' << pack::Checksum_Text(e.crc);
        }
        if (r.beyondEnd) {
            context.out << " (beyond the end record; the setup ignores it)\n";
            ++beyondCount;
            continue;
        }
        context.out << '\n';
        if (p.Code == pack::kPackCheckCode || p.Code == pack::kFileCheckCode || p.Code == pack::kUtf8MarkCode ||
            p.Code == pack::kSetupTextCode)
            continue;
        // A solid block's files count as files, its data as data bytes.
        if (p.Code == pack::kSolidFileCode) ++fileCount;
        if (listed) fileCount += static_cast<std::int64_t>(listed->size());
        if (p.Code == pack::kSolidFileCode || p.Code == pack::kSolidBlockCode || p.Code == pack::kSolidListCode) {
            dataBytes += std::max<std::int64_t>(r.dataSize, 0);
            continue;
        }
        ++recordCount;
        if (r.dataSize >= 0) {
            ++fileCount;
            dataBytes += r.dataSize;
        }
    }
    context.out << recordCount << " records, " << fileCount << " files, " << dataBytes << " data bytes\n";
    if (beyondCount > 0) context.out << beyondCount << " records beyond the end record\n";
    context.out << (walked.textForm == shared::TextForm::Utf8
                        ? "texts: UTF-8 (822 Utf8Mark before the first command)\n"
                        : "texts: code page 1252, shown in UTF-8 (no UTF-8 mark: a pack made before texts became "
                          "UTF-8)\n");
    context.out << checksLine(verdict) << '\n';
    return tool::kExitOk;
}

// ---------------------------------------------------------------- extract

bool copyOut(platform::FileSystem& files, platform::InputFile& pack, std::uint64_t at, std::uint64_t size,
             const std::string& target) {
    tool::FileReplacement out(files, target);
    std::vector<std::uint8_t> block(128000);
    bool ok = out.created();
    for (std::uint64_t done = 0; ok && done < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
        ok = pack.readAt(at + done, std::span(block.data(), n)) == n && out.write(std::span(block.data(), n));
        done += n;
    }
    return ok && out.commit();
}

// One file of a solid block: its target, size (-1: not a size) and the
// checksum stated for it (nothing: none stated).
struct Member {
    std::string target;
    std::int64_t size;
    std::optional<std::uint32_t> crc;
};

// A solid block's files below outDir, decoded, each checked against its
// own checksum as the setup program checks it; the problem when a file
// could not be written whole or does not match.
std::optional<std::string> extractBlock(tool::Context& context, platform::InputFile& pack, const pack::WalkedRecord& r,
                                        const std::vector<Member>& members, const fs::path& outDir, int& written) {
    if (r.dataSize < 0) return "its size is not a number";
    std::int64_t total = 0;
    for (const auto& m : members) {
        if (m.size < 0) return m.target.empty() ? std::string("its list of files cannot be read")
                                                : "the size of " + quoted(m.target) + " is not a number";
        total += m.size;
    }
    // The block decoded in memory: the files are written from it.
    const auto decoded = decodedData(context, pack, r, total);
    if (!decoded || static_cast<std::int64_t>(decoded->size()) != total) return std::string("it cannot be decoded");
    std::size_t at = 0;
    std::optional<std::string> problem;
    for (const auto& m : members) {
        const std::span<const std::uint8_t> bytes(decoded->data() + at, static_cast<std::size_t>(m.size));
        at += static_cast<std::size_t>(m.size);
        // Without its own checksum (or with another) the setup program
        // would not write the file.
        if (!m.crc || shared::crc32c(bytes) != *m.crc) {
            if (!problem) problem = quoted(m.target) + " does not match its checksum";
            continue;
        }
        const auto place = tool::outputPlace(m.target);
        const auto file = place ? tool::makeDirectoriesFor(outDir, *place) : std::nullopt;
        if (!file) return quoted(m.target) + " names no file inside the output directory";
        tool::FileReplacement out(context.machine.files, file->string());
        if (!out.created() || !out.write(bytes) || !out.commit()) return "cannot write " + file->string();
        context.out << file->string() << " (" << m.size << " bytes, solid)\n";
        ++written;
    }
    return problem;
}

int extractCommand(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 2) return tool::UsageError(context, "extract");
    const std::string& path = args[0];
    platform::FileSystem& files = context.machine.files;
    std::error_code ec;
    fs::create_directories(args[1], ec);
    const fs::path outDir = fs::canonical(args[1], ec);
    if (ec) return tool::ReportFailure(context, "extract", "cannot use the directory '" + args[1] + "'");
    // Exactly the files the setup program would write: the walk ends at the
    // end record.
    const WalkedPack walked = walkPack(files, path, false);
    if (walked.markerAt == 0) return tool::ReportFailure(context, "extract", "'" + path + "' holds no pack");
    const auto pack = files.openRead(path);
    if (!pack) return tool::ReportFailure(context, "extract", "cannot read '" + path + "'");
    int failures = 0, written = 0;
    // The files of the next solid block: each is written decoded, as the
    // setup program writes it.
    std::vector<Member> members;
    for (const auto& r : walked.records) {
        if (r.parsed.Code == pack::kSolidFileCode) {
            const auto size = pack::Record_LeadingNumber(r.parsed.Text3);
            members.push_back({r.parsed.Text2,
                               size && *size >= 0 && *size <= kMaxPackFile ? static_cast<std::int64_t>(*size) : -1,
                               pack::Checksum_Parse(r.parsed.Text1)});
            continue;
        }
        if (r.parsed.Code == pack::kSolidListCode) {
            const auto list = solidList(context, *pack, r);
            if (!list) members.push_back({"", -1, std::nullopt}); // the block cannot be split
            for (const auto& e : list ? *list : std::vector<pack::SolidListEntry>{})
                members.push_back({e.target, e.size, e.crc});
            continue;
        }
        if (r.parsed.Code == pack::kSolidBlockCode) {
            const auto problem = extractBlock(context, *pack, r, std::exchange(members, {}), outDir, written);
            if (problem) {
                tool::ReportFailure(context, "extract", "a solid block at " + std::to_string(r.read.recordStart) + ": " + *problem);
                ++failures;
            }
            continue;
        }
        if (r.dataSize < 0) {
            const bool check = r.parsed.Code == pack::kPackCheckCode || r.parsed.Code == pack::kFileCheckCode ||
                           r.parsed.Code == pack::kUtf8MarkCode || r.parsed.Code == pack::kSetupTextCode;
            if (r.parsed.Code != 0 && !check)
                context.out << "not carried out: " << commandName(r.parsed.Code) << ' ' << quoted(r.parsed.Text2)
                            << '\n';
            continue;
        }
        const auto place = tool::outputPlace(r.parsed.Text2);
        const auto target = place ? tool::makeDirectoriesFor(outDir, *place) : std::nullopt;
        if (!target) {
            tool::ReportFailure(context, "extract",
                                "skipped " + quoted(r.parsed.Text2) + ": it names no file inside the output directory");
            ++failures;
            continue;
        }
        // Sizes are checked against the bytes present before anything is
        // written; the data are copied in blocks into a new file beside the
        // target, which then takes the target's name: an existing file (or
        // a hard link to one outside) is replaced, never written through,
        // and a failure leaves it as it was.
        const std::uint64_t dataAt = static_cast<std::uint64_t>(r.read.recordEnd);
        if (dataAt + static_cast<std::uint64_t>(r.dataSize) > pack->size()) {
            tool::ReportFailure(context, "extract", quoted(r.parsed.Text2) + ": the pack ends inside its data");
            ++failures;
            continue;
        }
        if (!copyOut(files, *pack, dataAt, static_cast<std::uint64_t>(r.dataSize), target->string())) {
            tool::ReportFailure(context, "extract", quoted(r.parsed.Text2) + ": cannot write " + target->string());
            ++failures;
            continue;
        }
        context.out << target->string() << " (" << r.dataSize << " bytes)\n";
        ++written;
    }
    // Behind the end record nothing counts; before it, a pack that stops
    // inside a record was cut off.
    if (!walked.endRecordTaken && pack::Pack_RecordCutShort(files, path, walked.endPosition, pack::stored::kPackTag)) {
        tool::ReportFailure(context, "extract", "'" + path + "' is damaged: it ends inside a record");
        ++failures;
    }
    // A pack that fails its checks is written all the same (to look at),
    // but the setup program would refuse it.
    if (const auto verdict = pack::Pack_Verify(files, path); verdict.checked && verdict.state == pack::PackState::Damaged) {
        tool::ReportFailure(context, "extract", "'" + path + "' is damaged: " + verdict.problem);
        ++failures;
    }
    context.out << written << " files written\n";
    return failures == 0 ? tool::kExitOk : tool::kExitFailure;
}

const tool::RegisterCommand packRegistration{
    {"pack", "LIST OUT [PROGRAM]",
     "writes the pack that LIST describes to OUT, behind a copy of PROGRAM when given", &packCommand,
     "setupmaker pack app.list setup.exe build/win/win32/setupclient/setupclient.exe"}};
const tool::RegisterCommand configureRegistration{
    {"configure", "PROGRAM APPNAME SIZE",
     "sets the application name and the required size (bytes) in a setup program, in place", &configureCommand,
     "setupmaker configure setup.exe \"Wonder App\" 1048576"}};
const tool::RegisterCommand inspectRegistration{
    {"inspect", "FILE", "lists the configuration records and the pack records of a setup program or pack",
     &inspectCommand, "setupmaker inspect setup.exe"}};
const tool::RegisterCommand extractRegistration{
    {"extract", "FILE OUTDIR",
     "writes the files of a pack below OUTDIR (placeholders become folders); runs and deletes nothing",
     &extractCommand, "setupmaker extract setup.exe /tmp/out"}};

} // namespace
