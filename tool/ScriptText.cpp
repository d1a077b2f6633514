#include "tool/ScriptText.h"

#include <algorithm>
#include <array>
#include <cstdio>

using namespace shared;

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

struct RootName {
    std::uint32_t value;
    std::string_view name;
};
constexpr std::array<RootName, 4> kRoots{{{0x80000000u, "HKEY_CLASSES_ROOT"},
                                          {0x80000001u, "HKEY_CURRENT_USER"},
                                          {0x80000002u, "HKEY_LOCAL_MACHINE"},
                                          {0x80000003u, "HKEY_USERS"}}};

bool literal(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }
bool controlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

void putByte(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

void putText(std::string& out, const std::string& text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        if (step.length == 0 || controlByte(c) || (step.codePoint >= 0x80 && step.codePoint <= 0x9F)) {
            // A control character (or a byte that is no UTF-8) as its bytes.
            for (std::size_t k = 0; k < std::max<std::size_t>(step.length, 1); ++k)
                putByte(out, static_cast<unsigned char>(text[at + k]));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(text, at, step.length);
        }
        at += std::max<std::size_t>(step.length, 1);
    }
    out += '"';
}

std::string rootText(std::int32_t root) {
    auto u = static_cast<std::uint32_t>(root);
    for (const auto& r : kRoots)
        if (r.value == u) return std::string(r.name);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(u));
    return buffer;
}

int hexDigit(char c) {
    for (int i = 0; i < 16; ++i)
        if (kHex[i] == c) return i;
    return -1;
}

// One line's fields, read left to right; any deviation from the canonical
// form is an error.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    bool separator() {
        if (pos_ < line_.size() && line_[pos_] == ' ') {
            ++pos_;
            return true;
        }
        return fail("expected one space before the next field");
    }

    std::string_view word() {
        auto end = line_.find(' ', pos_);
        if (end == std::string_view::npos) end = line_.size();
        auto w = line_.substr(pos_, end - pos_);
        pos_ = end;
        return w;
    }

    // A text in the canonical form; in a code page 1252 text form, one that
    // code page can hold.
    bool text(std::string& out) {
        if (!separator()) return false;
        const std::size_t start = pos_;
        if (!quoted(out)) return false;
        if (!isValidUtf8(out))
            return fail("the text is not UTF-8 (characters stand for themselves; \\xHH only for control characters)");
        std::string canonical;
        putText(canonical, out);
        if (line_.substr(start, pos_ - start) != canonical) return fail("write the text as " + canonical);
        if (form_ == TextForm::CodePage1252 && !utf8ToCp1252(out))
            return fail("the text holds a character that code page 1252 has no byte for");
        return true;
    }

    void setForm(TextForm form) { form_ = form; }

    bool quoted(std::string& out) {
        if (pos_ >= line_.size() || line_[pos_] != '"') return fail("expected a text in double quotes");
        ++pos_;
        out.clear();
        while (pos_ < line_.size()) {
            unsigned char c = static_cast<unsigned char>(line_[pos_++]);
            if (c == '"') return true;
            if (c != '\\') {
                if (controlByte(c)) return fail("a control character must be written \\xHH");
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= line_.size()) break;
            char e = line_[pos_++];
            if (e == '"' || e == '\\') {
                out += e;
            } else if (e == 'x') {
                int hi = pos_ < line_.size() ? hexDigit(line_[pos_]) : -1;
                int lo = pos_ + 1 < line_.size() ? hexDigit(line_[pos_ + 1]) : -1;
                if (hi < 0 || lo < 0) return fail("\\x must be followed by two upper-case hex digits");
                pos_ += 2;
                auto b = static_cast<unsigned char>(hi * 16 + lo);
                if (literal(b) || b == '"' || b == '\\')
                    return fail("\\x" + std::string(line_.substr(pos_ - 2, 2)) + " must be written as the character itself");
                out += static_cast<char>(b);
            } else {
                return fail(std::string("unknown escape \\") + e);
            }
        }
        return fail("text not closed by a double quote");
    }

    bool root(std::int32_t& out) {
        if (!separator()) return false;
        auto w = word();
        if (const auto named = ScriptText_RootOfName(w)) {
            out = *named;
            return true;
        }
        if (w.size() != 10 || w.substr(0, 2) != "0x")
            return fail("expected a root key name or 0x and eight upper-case hex digits");
        std::uint32_t value = 0;
        for (char c : w.substr(2)) {
            int d = hexDigit(c);
            if (d < 0) return fail("expected a root key name or 0x and eight upper-case hex digits");
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        for (const auto& r : kRoots)
            if (r.value == value) return fail("write this root by its name, " + std::string(r.name));
        out = static_cast<std::int32_t>(value);
        return true;
    }

    bool keep(bool& out) {
        if (!separator()) return false;
        auto w = word();
        if (w == "keep" || w == "remove") {
            out = w == "keep";
            return true;
        }
        return fail("expected keep or remove");
    }

    bool end() { return pos_ == line_.size() || fail("unexpected text after the last field"); }
    bool atEnd() const { return pos_ == line_.size(); }

    const std::string& error() const { return error_; }

private:
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
    std::string error_;
    TextForm form_ = TextForm::Utf8;
};

constexpr std::string_view kCodePageLine = "code-page 1252";

enum Section { kNone, kApplication, kSettings, kFiles, kRegistry, kShortcuts };

} // namespace

std::optional<std::int32_t> ScriptText_RootOfName(std::string_view name) {
    for (const auto& r : kRoots)
        if (name == r.name) return static_cast<std::int32_t>(r.value);
    return std::nullopt;
}

std::string ScriptText_Format(const InstallScript& script, TextForm form) {
    std::string out = form == TextForm::CodePage1252 ? std::string(kCodePageLine) + "\n" : "";
    out += "application";
    const auto& app = script.Application;
    for (const auto* t : {&app.CarriedPath, &app.ApplicationName, &app.ProgramPath, &app.StartMenuFolder}) {
        out += ' ';
        putText(out, *t);
    }
    out += '\n';
    // Settings only where they differ from what a file without them means.
    if (script.MachineScope) out += "setting scope machine\n";
    if (!script.DesktopShortcut) out += "setting desktop-shortcut false\n";
    for (const auto& f : script.Files) {
        out += "file ";
        putText(out, f.CarriedPath);
        out += ' ';
        putText(out, f.FilePath);
        out += f.KeepOnUninstall ? " keep\n" : " remove\n";
    }
    for (const auto& r : script.RegistryEntries) {
        out += "registry " + rootText(r.RootKey);
        for (const auto* t : {&r.KeyPath, &r.ValueName, &r.ValueData}) {
            out += ' ';
            putText(out, *t);
        }
        out += '\n';
    }
    for (const auto& s : script.Shortcuts) {
        out += "shortcut";
        for (const auto* t : {&s.Folder, &s.LinkName, &s.TargetPath}) {
            out += ' ';
            putText(out, *t);
        }
        // The link's details (arguments, icon, description) when it has any.
        if (!s.Arguments.empty() || !s.Icon.empty() || !s.Description.empty())
            for (const auto* t : {&s.Arguments, &s.Icon, &s.Description}) {
                out += ' ';
                putText(out, *t);
            }
        out += '\n';
    }
    return out;
}

bool ScriptText_Parse(std::string_view text, InstallScript& script, TextForm& form, std::string& error) {
    InstallScript result;
    TextForm textForm = TextForm::Utf8;
    Section section = kNone;
    std::size_t lineNumber = 0;
    auto failAt = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };

    std::size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) return failAt("the last line must end with a line feed");
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("code-page")) {
            if (lineNumber != 1) return failAt("the code page line can only be the first line");
            if (line != kCodePageLine) return failAt("the only code page line is '" + std::string(kCodePageLine) + "'");
            textForm = TextForm::CodePage1252;
            continue;
        }
        LineReader in(line);
        in.setForm(textForm);

        auto keyword = in.word();
        Section wanted = keyword == "application" ? kApplication
                         : keyword == "setting"   ? kSettings
                         : keyword == "file"      ? kFiles
                         : keyword == "registry"  ? kRegistry
                         : keyword == "shortcut"  ? kShortcuts
                                                  : kNone;
        if (wanted == kNone)
            return failAt("expected application, setting, file, registry or shortcut, found '" + std::string(keyword) +
                          "'");
        if (section == kNone && wanted != kApplication) return failAt("the first line must be the application line");
        if (section != kNone && wanted == kApplication) return failAt("only one application line is allowed");
        if (wanted < section)
            return failAt("lines must come in the order application, setting, file, registry, shortcut");
        section = wanted;

        bool ok = false;
        switch (wanted) {
        case kApplication: {
            auto& a = result.Application;
            ok = in.text(a.CarriedPath) && in.text(a.ApplicationName) && in.text(a.ProgramPath) &&
                 in.text(a.StartMenuFolder) && in.end();
            break;
        }
        case kSettings: {
            const bool separated = in.separator();
            const auto name = separated ? in.word() : std::string_view();
            const bool valueSeparated = separated && in.separator();
            const auto value = valueSeparated ? in.word() : std::string_view();
            if (!valueSeparated) break;
            // Only what differs from a file without settings, each once and
            // in the order the dump writes them: every text has one form.
            if (name == "scope" && value == "machine" && !result.MachineScope && result.DesktopShortcut)
                result.MachineScope = true;
            else if (name == "desktop-shortcut" && value == "false" && result.DesktopShortcut)
                result.DesktopShortcut = false;
            else
                return failAt("expected 'setting scope machine', then 'setting desktop-shortcut false', each at most once");
            ok = in.end();
            break;
        }
        case kFiles: {
            FileEntry f;
            ok = in.text(f.CarriedPath) && in.text(f.FilePath) && in.keep(f.KeepOnUninstall) && in.end();
            result.Files.push_back(std::move(f));
            break;
        }
        case kRegistry: {
            RegistryEntry r;
            ok = in.root(r.RootKey) && in.text(r.KeyPath) && in.text(r.ValueName) && in.text(r.ValueData) && in.end();
            result.RegistryEntries.push_back(std::move(r));
            break;
        }
        case kShortcuts: {
            ShortcutEntry s;
            ok = in.text(s.Folder) && in.text(s.LinkName) && in.text(s.TargetPath);
            if (ok && !in.atEnd()) {
                ok = in.text(s.Arguments) && in.text(s.Icon) && in.text(s.Description) && in.end();
                if (ok && s.Arguments.empty() && s.Icon.empty() && s.Description.empty())
                    return failAt("a shortcut without details is written with three texts");
            }
            ok = ok && in.end();
            result.Shortcuts.push_back(std::move(s));
            break;
        }
        case kNone: break;
        }
        if (!ok) return failAt(in.error());
        if (result.Files.size() > kInstallScriptMaxEntries || result.RegistryEntries.size() > kInstallScriptMaxEntries ||
            result.Shortcuts.size() > kInstallScriptMaxEntries)
            return failAt("more than 32767 lines of one kind (the file's counts are 16-bit)");
    }
    if (section == kNone) {
        error = "the text is empty: the application line is missing";
        return false;
    }
    script = std::move(result);
    form = textForm;
    return true;
}
