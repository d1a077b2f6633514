#include "shared/installfile/InstallFile.h"

#include "shared/base/LittleEndian.h"
#include "shared/base/PlainFile.h"
#include "shared/installfile/InstallFileMessages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace shared {

namespace {

constexpr char kHeader[] = "InstallFile";
constexpr std::size_t kHeaderSize = sizeof(kHeader) - 1;

enum Kind : std::uint8_t { kApplication = 1, kFile = 2, kRegistry = 3, kShortcut = 4 };
enum ExtraKind : std::uint8_t { kShortcutDetails = 6, kSetting = 7 };
constexpr std::size_t kExtraLengthDigits = 8;
constexpr char kScopeSetting[] = "scope";
constexpr char kMachineScope[] = "machine";
constexpr char kDesktopShortcutSetting[] = "desktop_shortcut";

// The UTF-8 mark: a kind-05 record holding the text "UTF-8" (see the header).
constexpr std::uint8_t kUtf8MarkKind = 5;
// As it stands behind the header: its CR LF, then the mark.
constexpr std::array<std::uint8_t, 12> kLineEndAndUtf8Mark = {
    '\r', '\n', kUtf8MarkKind, 0x05, 0x00, 0x00, 0x00, 'U', 'T', 'F', '-', '8'};

void warn(platform::Machine& machine, const std::string& text) {
    machine.messages.show(text, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                          machine.processes.program().applicationTitle);
}

// Every read of untrusted bytes goes through this cursor: nothing is read or
// allocated beyond the bytes that are left in the file. A failed read makes
// all later reads fail too, so a record is either complete or not taken.
// Texts come out in UTF-8: converted from code page 1252, or, in a marked
// file, checked (one that is not UTF-8 fails like a cut record).
class Cursor {
public:
    explicit Cursor(platform::InputFile& file) : file_(file), size_(file.size()) {}

    TextForm form = TextForm::CodePage1252;
    bool textNotUtf8 = false;

    std::uint64_t left() const { return failed_ ? 0 : size_ - offset_; }

    bool bytes(std::span<std::uint8_t> out) {
        if (failed_ || out.size() > left() || !fetch(offset_, out)) {
            failed_ = true;
            return false;
        }
        offset_ += out.size();
        return true;
    }

    // Whether the next bytes are `expected`; reads nothing.
    bool nextAre(std::span<const std::uint8_t> expected) {
        std::array<std::uint8_t, 16> buffer;
        if (failed_ || expected.size() > buffer.size() || expected.size() > left()) return false;
        const std::span<std::uint8_t> next(buffer.data(), expected.size());
        return fetch(offset_, next) && std::equal(next.begin(), next.end(), expected.begin());
    }

    void skip(std::uint64_t n) { offset_ += std::min(n, left()); }

    // For a record that may turn out unreadable: back to where it began.
    std::uint64_t offset() const { return offset_; }
    void rewind(std::uint64_t offset) {
        offset_ = offset;
        failed_ = false;
    }

    // A text of the additions: its length in hex digits, then its bytes.
    std::optional<std::string> extraText() {
        std::array<std::uint8_t, kExtraLengthDigits> digits;
        if (!bytes(digits)) return std::nullopt;
        std::uint64_t length = 0;
        for (const std::uint8_t d : digits) {
            const int value = d >= '0' && d <= '9' ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
            if (value < 0) return std::nullopt;
            length = length * 16 + static_cast<std::uint64_t>(value);
        }
        if (length > left()) return std::nullopt;
        std::string s(static_cast<std::size_t>(length), '\0');
        if (!bytes({reinterpret_cast<std::uint8_t*>(s.data()), s.size()})) return std::nullopt;
        for (const unsigned char c : s)
            if (c < 0x20) return std::nullopt;
        if (!storedTextToUtf8(s, form)) return std::nullopt;
        return s;
    }

    std::optional<std::uint8_t> byte() {
        std::uint8_t b;
        if (!bytes({&b, 1})) return std::nullopt;
        return b;
    }

    std::optional<std::int32_t> integer() {
        std::array<std::uint8_t, 4> b;
        if (!bytes(b)) return std::nullopt;
        return InstallFile_BytesToLong(b);
    }

    // A negative length or one past the end stops reading.
    std::optional<std::string> text() {
        auto n = integer();
        if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > left()) {
            failed_ = true;
            return std::nullopt;
        }
        // A text longer than memory allows stops reading as a record cut
        // short: the room for it is asked for first, without the string's
        // allocation, which would end the program.
        if (void* room = std::malloc(static_cast<std::size_t>(*n) + 1)) {
            std::free(room);
        } else {
            failed_ = true;
            return std::nullopt;
        }
        std::string s(static_cast<std::size_t>(*n), '\0');
        if (!bytes({reinterpret_cast<std::uint8_t*>(s.data()), s.size()})) return std::nullopt;
        if (!storedTextToUtf8(s, form)) {
            textNotUtf8 = failed_ = true;
            return std::nullopt;
        }
        return s;
    }

private:
    // Records are a few bytes each: they are served from a window read in
    // one call, not one system call per field.
    bool fetch(std::uint64_t at, std::span<std::uint8_t> out) {
        if (at < windowAt_ || at + out.size() > windowAt_ + window_.size()) {
            const std::uint64_t rest = size_ - at;
            window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(rest, std::max<std::size_t>(kWindow, out.size()))));
            windowAt_ = at;
            if (file_.readAt(at, window_) != window_.size()) {
                window_.clear();
                return false;
            }
            if (out.size() > window_.size()) return false;
        }
        std::copy_n(window_.begin() + static_cast<std::ptrdiff_t>(at - windowAt_), out.size(), out.begin());
        return true;
    }

    static constexpr std::size_t kWindow = 64 * 1024;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowAt_ = 0;
    platform::InputFile& file_;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    bool failed_ = false;
};

template <typename Entry>
void append(std::vector<Entry>& list, Entry&& entry, bool& full) {
    // A 32768th entry of a kind is dropped (the counts are 16-bit); records
    // of the other kinds after it are still read.
    if (list.size() >= kInstallScriptMaxEntries) {
        full = true;
        return;
    }
    list.push_back(std::move(entry));
}

// A record of the additions; one that cannot be read whole counts as a
// stray kind byte, as for an older reader.
void readExtra(Cursor& in, std::uint8_t kind, InstallScript& script) {
    const std::uint64_t start = in.offset();
    if (kind == kShortcutDetails) {
        auto a = in.extraText(), b = a ? in.extraText() : std::nullopt, c = b ? in.extraText() : std::nullopt;
        if (!c) return in.rewind(start);
        if (script.Shortcuts.empty()) return;  // details of no shortcut
        ShortcutEntry& shortcut = script.Shortcuts.back();
        shortcut.Arguments = std::move(*a);
        shortcut.Icon = std::move(*b);
        shortcut.Description = std::move(*c);
        return;
    }
    auto name = in.extraText(), value = name ? in.extraText() : std::nullopt;
    if (!value) return in.rewind(start);
    if (*name == kScopeSetting) script.MachineScope = *value == kMachineScope;
    if (*name == kDesktopShortcutSetting) script.DesktopShortcut = *value != "false";
}

// Reads the records after the header; false when a record was cut short
// (or, in a marked file, held a text that is not UTF-8).
bool readRecords(Cursor& in, InstallScript& script, bool& full) {
    while (in.left() > 0) {
        auto kind = in.byte();
        if (!kind) return false;
        switch (*kind) {
        case kApplication: {
            auto a = in.text(), b = in.text(), c = in.text(), d = in.text();
            if (!d) return false;
            script.Application = {std::move(*a), std::move(*b), std::move(*c), std::move(*d)};
            break;
        }
        case kFile: {
            auto a = in.text(), b = in.text();
            auto keep = in.integer();
            if (!keep) return false;
            append(script.Files, FileEntry{std::move(*a), std::move(*b), *keep != 0}, full);
            break;
        }
        case kRegistry: {
            auto root = in.integer();
            auto a = in.text(), b = in.text(), c = in.text();
            if (!c) return false;
            append(script.RegistryEntries, RegistryEntry{*root, std::move(*a), std::move(*b), std::move(*c)}, full);
            break;
        }
        case kShortcut: {
            auto a = in.text(), b = in.text(), c = in.text();
            if (!c) return false;
            append(script.Shortcuts, ShortcutEntry{std::move(*a), std::move(*b), std::move(*c)}, full);
            break;
        }
        case kShortcutDetails:
        case kSetting:
            readExtra(in, *kind, script);
            break;
        default:
            break;  // stray byte between records (the CR LF after the header among them)
        }
    }
    return true;
}

void putInteger(std::vector<std::uint8_t>& out, std::int32_t value) {
    auto b = InstallFile_LongToBytes(value);
    out.insert(out.end(), b.begin(), b.end());
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    putInteger(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

bool storableExtra(const std::string& text) {
    return text.size() < (std::uint64_t{1} << (4 * kExtraLengthDigits)) &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A record of the additions, or nothing when one of its texts cannot be
// stored so that an older reader passes it over.
void putExtra(std::vector<std::uint8_t>& out, std::uint8_t kind, std::initializer_list<const std::string*> texts) {
    for (const std::string* text : texts)
        if (!storableExtra(*text)) return;
    out.push_back(kind);
    for (const std::string* text : texts) {
        const std::size_t length = text->size();
        for (std::size_t digit = kExtraLengthDigits; digit-- > 0;)
            out.push_back(static_cast<std::uint8_t>("0123456789ABCDEF"[(length >> (4 * digit)) & 0xF]));
        out.insert(out.end(), text->begin(), text->end());
    }
}

} // namespace

std::array<std::uint8_t, 4> InstallFile_LongToBytes(std::int32_t value) {
    std::array<std::uint8_t, 4> bytes;
    shared::storeLe32(bytes.data(), static_cast<std::uint32_t>(value));
    return bytes;
}

std::int32_t InstallFile_BytesToLong(std::span<const std::uint8_t, 4> b) {
    return static_cast<std::int32_t>(shared::loadLe32(b.data()));
}

InstallFileStatus InstallFile_Read(platform::Machine& machine, const std::string& path, InstallScript& script,
                                   TextForm* form) {
    std::unique_ptr<platform::InputFile> file;
    if (shared::isPlainFile(machine.files, path)) file = machine.files.openRead(path);
    if (!file) {
        // A file that exists but cannot be opened is reported as missing too.
        warn(machine, installfile_messages::readNotFound(path));
        return InstallFileStatus::NotFound;
    }

    script.Files.clear();
    script.RegistryEntries.clear();
    script.Shortcuts.clear();
    // The settings are the file's: absent ones are the usual.
    script.MachineScope = false;
    script.DesktopShortcut = true;

    Cursor in(*file);
    std::array<std::uint8_t, kHeaderSize> header{};  // a short file leaves NULs
    in.bytes(std::span(header).first(static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderSize, in.left()))));
    if (std::memcmp(header.data(), kHeader, kHeaderSize) != 0) {
        warn(machine, installfile_messages::notAnInstallFile(path));
        return InstallFileStatus::NotAnInstallFile;
    }

    // The mark counts only right behind the header's CR LF, where it is
    // written; anywhere else its bytes are stray bytes, as for an older reader.
    if (in.nextAre(kLineEndAndUtf8Mark)) {
        in.skip(kLineEndAndUtf8Mark.size());
        in.form = TextForm::Utf8;
    }
    bool full = false;
    const bool complete = readRecords(in, script, full);
    if (form) *form = in.form;
    if (!complete) return in.textNotUtf8 ? InstallFileStatus::TextNotUtf8 : InstallFileStatus::CutShort;
    return full ? InstallFileStatus::ListFull : InstallFileStatus::Ok;
}

std::vector<std::uint8_t> InstallFile_Serialize(const InstallScript& script) {
    std::vector<std::uint8_t> out(kHeader, kHeader + kHeaderSize);
    for (const std::uint8_t b : kLineEndAndUtf8Mark) out.push_back(b);
    const auto& app = script.Application;
    out.push_back(kApplication);
    for (const auto* t : {&app.CarriedPath, &app.ApplicationName, &app.ProgramPath, &app.StartMenuFolder})
        putText(out, *t);
    static const std::string scope = kScopeSetting, machine = kMachineScope;
    static const std::string desktop = kDesktopShortcutSetting, no = "false";
    if (script.MachineScope) putExtra(out, kSetting, {&scope, &machine});
    if (!script.DesktopShortcut) putExtra(out, kSetting, {&desktop, &no});
    for (const auto& f : script.Files) {
        out.push_back(kFile);
        putText(out, f.CarriedPath);
        putText(out, f.FilePath);
        putInteger(out, f.KeepOnUninstall ? -1 : 0);
    }
    for (const auto& r : script.RegistryEntries) {
        out.push_back(kRegistry);
        putInteger(out, r.RootKey);
        putText(out, r.KeyPath);
        putText(out, r.ValueName);
        putText(out, r.ValueData);
    }
    for (const auto& s : script.Shortcuts) {
        out.push_back(kShortcut);
        putText(out, s.Folder);
        putText(out, s.LinkName);
        putText(out, s.TargetPath);
        if (!s.Arguments.empty() || !s.Icon.empty() || !s.Description.empty())
            putExtra(out, kShortcutDetails, {&s.Arguments, &s.Icon, &s.Description});
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> InstallFile_SerializeCodePage1252(const InstallScript& script) {
    InstallScript old = script;
    bool fits = true;
    auto convert = [&](std::string& text) {
        const auto bytes = utf8ToCp1252(text);
        fits = fits && bytes.has_value();
        if (bytes) text = *bytes;
    };
    auto& app = old.Application;
    for (auto* t : {&app.CarriedPath, &app.ApplicationName, &app.ProgramPath, &app.StartMenuFolder}) convert(*t);
    for (auto& f : old.Files) {
        convert(f.CarriedPath);
        convert(f.FilePath);
    }
    for (auto& r : old.RegistryEntries) {
        convert(r.KeyPath);
        convert(r.ValueName);
        convert(r.ValueData);
    }
    for (auto& sc : old.Shortcuts) {
        convert(sc.Folder);
        convert(sc.LinkName);
        convert(sc.TargetPath);
        convert(sc.Arguments);
        convert(sc.Icon);
        convert(sc.Description);
    }
    if (!fits) return std::nullopt;
    // The same bytes without the mark behind the header's CR LF.
    std::vector<std::uint8_t> bytes = InstallFile_Serialize(old);
    const auto mark = bytes.begin() + kHeaderSize + 2;
    bytes.erase(mark, mark + static_cast<std::ptrdiff_t>(kLineEndAndUtf8Mark.size() - 2));
    return bytes;
}

bool InstallFile_Write(platform::Machine& machine, const std::string& path, const InstallScript& script) {
    // A file that cannot be created or written completely is reported with
    // the same message as an empty path: the only one this routine has.
    bool written = false;
    if (!path.empty()) {
        if (auto file = machine.files.openWrite(path)) {
            bool ok = file->write(InstallFile_Serialize(script));
            written = file->close() && ok;
        }
    }
    if (!written) warn(machine, installfile_messages::writeFailed(path));
    return written;
}

} // namespace shared
