// The pack list (setupmaker pack LIST OUT) on any text, on the in-memory
// machine with a few source files beside the list: no crash; the command
// succeeds exactly when every line is a command of the list's form (blank
// and "#" lines aside), and then the pack it writes passes its checks and
// holds one record per command, in the list's order, with the command's
// text and, for "file", the source's bytes; otherwise it names the first
// line it cannot take ("LIST:N: ...") and writes no pack.
#include "client/pack/PackChecks.h"
#include "client/pack/PackWalk.h"
#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/TextEncoding.h"
#include "tests/fakes/MemoryMachine.h"
#include "tool/Command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kList = "C:/work/app.list";
constexpr const char* kPack = "C:/work/app.pak";

struct Expected {
    std::int16_t code = 0;
    std::string text2;
    std::optional<Bytes> data;  // "file" only
};

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The record a list line asks for, or nothing when the line is no command.
std::optional<Expected> expectedRecord(fakes::MemoryMachine& m, const std::string& verb, const std::string& rest) {
    for (char c : rest)
        if (static_cast<unsigned char>(c) < 32) return std::nullopt;
    const struct {
        const char* verb;
        std::int16_t code;
    } texts[] = {{"run", 811}, {"run-with-args", 813}, {"delete", 814}, {"close-window", 815},
                 {"delete-after-close", 816}};
    for (const auto& t : texts)
        if (verb == t.verb) {
            if (rest.empty()) return std::nullopt;
            return Expected{t.code, rest, std::nullopt};
        }
    if (verb == "end") {
        if (!rest.empty()) return std::nullopt;
        return Expected{812, "", std::nullopt};
    }
    if (verb == "pause") {
        if (!pack::Record_LeadingNumber(rest)) return std::nullopt;
        return Expected{818, rest, std::nullopt};
    }
    if (verb == "nested") {
        if (rest.empty()) return std::nullopt;
        const auto at = rest.rfind(" @ ");
        if (at == std::string::npos) return Expected{817, rest, std::nullopt};
        const std::string number = trim(rest.substr(at + 3));
        const auto value = pack::Record_LeadingNumber(number);
        if (!value || number.find_first_not_of("0123456789") != std::string::npos ||
            !pack::Record_RoundToInt32(*value))
            return std::nullopt;
        return Expected{817, trim(rest.substr(0, at)), std::nullopt};
    }
    if (verb == "file") {
        const auto arrow = rest.find("=>");
        if (arrow == std::string::npos) return std::nullopt;
        const std::string source = trim(rest.substr(0, arrow));
        const std::string target = trim(rest.substr(arrow + 2));
        if (source.empty() || target.empty() || target.back() == '\\') return std::nullopt;
        // A source is taken from the list's folder unless it is absolute.
        const fs::path path = fs::path(source).is_absolute() ? fs::path(source) : fs::path(kList).parent_path() / source;
        auto bytes = m.files.fileBytes(path.string());
        if (!bytes || m.files.isDirectory(path.string())) return std::nullopt;
        return Expected{810, target, std::move(bytes)};
    }
    return std::nullopt;
}

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "pack list: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fakes::MemoryMachine m;
    m.files.addFile("C:\\work\\files\\readme.txt", "read me");
    m.files.addFile("C:\\work\\files\\empty.txt", "");
    m.files.addFile("C:\\work\\bin\\tulip.exe", "MZ\x90\x00 tulip <'marker'> |");
    m.files.addFile("C:\\work\\Install.dat", "\x01\x00\x00\x00 install script");
    m.files.addDirectory("C:\\work\\help");
    m.files.addFile(kList, text);

    // What the list asks for, line by line, up to the first line that is
    // no command.
    std::vector<Expected> expected;
    int firstBadLine = 0;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; firstBadLine == 0 && std::getline(lines, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
        // The list is UTF-8: a command line that is not is refused.
        if (!shared::isValidUtf8(line)) {
            firstBadLine = number;
            break;
        }
        if (auto record = expectedRecord(m, verb, rest)) expected.push_back(std::move(*record));
        else firstBadLine = number;
    }

    platform::Machine machine = m.machine();
    std::ostringstream out, err;
    tool::Context context{machine, out, err};
    const int result = tool::RunTool(context, {"pack", kList, kPack});

    if (result != tool::kExitOk) {
        if (m.files.isFile(kPack)) broken("a failed list left a pack");
        // A record too long for the reader is refused on its line too.
        const bool tooLong = err.str().find("longer than 32767 bytes") != std::string::npos;
        if (firstBadLine == 0 && !tooLong) broken("a list of valid lines was refused: " + err.str());
        if (firstBadLine != 0 && !tooLong &&
            err.str().find(std::string(kList) + ":" + std::to_string(firstBadLine) + ": ") == std::string::npos)
            broken("the refusal names another line than " + std::to_string(firstBadLine) + ": " + err.str());
        return 0;
    }
    if (firstBadLine != 0) broken("line " + std::to_string(firstBadLine) + " was taken");

    const auto packBytes = m.files.fileBytes(kPack);
    if (!packBytes) broken("no pack written");
    if (pack::Pack_Verify(m.files, kPack).state != pack::PackState::Whole) broken("the pack fails its checks");
    pack::PackWalk walk(m.files, kPack, 1, pack::stored::kPackKey);
    walk.goBeyondEnd();
    std::size_t i = 0;
    while (auto record = walk.next()) {
        const auto code = record->parsed.Code;
        if (code == pack::kPackCheckCode || code == pack::kFileCheckCode || code == pack::kUtf8MarkCode) continue;
        if (i == expected.size()) broken("more records than commands");
        const Expected& e = expected[i++];
        if (code != e.code || record->parsed.Text2 != e.text2)
            broken("record " + std::to_string(i) + " is " + std::to_string(code) + " " + record->parsed.Text2);
        if (e.data) {
            const auto at = static_cast<std::size_t>(record->read.recordEnd);
            if (record->dataSize != static_cast<std::int64_t>(e.data->size()) ||
                at + e.data->size() > packBytes->size() ||
                !std::equal(e.data->begin(), e.data->end(), packBytes->begin() + static_cast<std::ptrdiff_t>(at)))
                broken("file record " + std::to_string(i) + " carries other bytes");
        }
    }
    if (i != expected.size()) broken("fewer records than commands");
    return 0;
}
