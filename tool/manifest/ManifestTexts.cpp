/*
 * Checks the manifest's [texts] table and its licence file before they are packed.
 * ManifestTexts_Load visits each key and keeps a text only when it passes, in turn, the key
 * lookup, the string and control-character tests, the byte limit, placeholderFault's comparison
 * with the default text and TextFits. The first failing test gives that key's single error, and
 * later keys are still checked. TextFits fills the placeholders with sample values, finds the
 * showing control through controlOf and turns its pixel size into characters per line and lines,
 * with wrappedLines counting the lines of labels. LicenceText_Read only loads bytes;
 * LicenceText_Check validates and normalises them.
 */
#include "tool/manifest/ManifestTexts.h"

#include "client/MfrmLayout.h"
#include "client/pack/CarriedTexts.h"
#include "shared/base/TextEncoding.h"
#include "shared/platform/FormLayout.h"
#include "uninstaller/MfrmLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace manifest {
namespace {

using texts::TextId;

int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Joins the names in braces: {"name", "path"} gives "{name}, {path}", and no names give an empty
// text.
std::string placeholderList(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "{" : ", {") + n + "}";
    return out;
}

// The placeholder fault of `text` against its default's, in words; nothing
// when they agree.
std::optional<std::string> placeholderFault(TextId id, std::string_view text) {
    // A default whose own braces do not parse counts as having no placeholders; a nullopt for the
    // given text means a brace outside any placeholder.
    const auto wanted = texts::Text_Placeholders(texts::Text_Info(id).text).value_or(std::vector<std::string>{});
    const auto given = texts::Text_Placeholders(text);
    if (!given)
        return std::string("holds a '{' or '}' that is no placeholder (placeholders are a name in braces, e.g. "
                           "{name}") + (wanted.empty() ? ")" : "; this text has " + placeholderList(wanted) + ")");
    // Membership is tested with find, so a repeated placeholder counts once: "{name} {name}"
    // agrees with a default holding one {name}. When a text both drops and adds placeholders, only
    // the dropped ones are reported.
    std::vector<std::string> dropped, added;
    for (const auto& w : wanted)
        if (std::find(given->begin(), given->end(), w) == given->end()) dropped.push_back(w);
    for (const auto& g : *given)
        if (std::find(wanted.begin(), wanted.end(), g) == wanted.end()) added.push_back(g);
    if (!dropped.empty()) return "drops the placeholder" + std::string(dropped.size() > 1 ? "s " : " ") +
                                 placeholderList(dropped) + " of its default";
    if (!added.empty())
        return "adds the placeholder" + std::string(added.size() > 1 ? "s " : " ") + placeholderList(added) +
               (wanted.empty() ? std::string(" (this text has none)") : " (this text has " + placeholderList(wanted) + ")");
    return std::nullopt;
}

// Counts code points when the text is valid UTF-8, so "ü" is one character though two bytes;
// otherwise each byte counts as one.
std::size_t characters(std::string_view text) {
    const auto decoded = shared::decodeUtf8(text);
    return decoded ? decoded->size() : text.size();
}

// The control that shows a text, from its program's layout.
std::optional<platform::ControlSpec> controlOf(TextId id, platform::FormSpec& form) {
    // Replaces `form` with the whole layout of the program that shows the text, so the caller can
    // read that form's default font; nothing when the layout has no control with the text's
    // control id.
    const texts::TextInfo& info = texts::Text_Info(id);
    form = info.shown == texts::Shown::Uninstall ? uninstaller::MfrmLayout() : client::MfrmLayout();
    for (const auto& c : form.controls)
        if (c.id == info.control) return c;
    return std::nullopt;
}

// The lines `text` takes, wrapped at word boundaries onto lines of `width`
// characters (a word longer than a line is broken).
std::size_t wrappedLines(std::string_view text, std::size_t width) {
    std::size_t lines = 0;
    for (std::size_t at = 0;;) {
        auto end = text.find('\n', at);
        std::string_view paragraph = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        // Each paragraph (split at LF, a trailing CR dropped) takes at least one line, even when
        // empty; `line` counts the characters already on its current line.
        std::size_t line = 0;
        std::size_t used = 1;
        // Trace for width 10 and "hello world": "hello" fills 5, then 5 + 1 + 5 = 11 exceeds 10,
        // so "world" starts a second line: 2 lines. A 25-character word alone takes 3 lines (10,
        // 10, 5). A run of blanks yields empty words that each still cost one character.
        for (std::size_t w = 0; w <= paragraph.size();) {
            auto blank = paragraph.find(' ', w);
            if (blank == std::string_view::npos) blank = paragraph.size();
            std::size_t word = characters(paragraph.substr(w, blank - w));
            if (line > 0 && line + 1 + word > width) {
                ++used;
                line = 0;
            }
            if (line > 0) ++line;
            while (word > width) {
                ++used;
                word -= width;
            }
            line += word;
            w = blank + 1;
        }
        lines += used;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return lines;
}

} // namespace

bool TextFits(TextId id, std::string_view text, const std::string& name, const std::string& version) {
    // An empty version is filled with texts::kDefaultVersion, the value the title shows then.
    const std::string filled =
        texts::Fill(text, {{"name", name},
                           {"version", version.empty() ? std::string(texts::kDefaultVersion) : version},
                           {"size", "1,023,999 KB"}});
    platform::FormSpec form;
    double widthPx = 0, heightPx = 0, points = 0;
    bool wraps = false, bold = false;
    double insetPx = 0;
    // Layout sizes are in twips; dividing by 15 gives pixels at 96 DPI. The title has no control
    // in the layouts, so its room and its 9-point font are fixed here.
    if (id == TextId::Title) {
        // The title bar: the window's width less its icon and buttons.
        form = client::MfrmLayout();
        widthPx = form.clientWidth / 15.0 - 100;
        heightPx = 20;
        points = 9;
    } else {
        const auto control = controlOf(id, form);
        if (!control) return true; // a message box sizes itself
        widthPx = control->width / 15.0;
        heightPx = control->height / 15.0;
        // A control without a face of its own uses the form's font size.
        points = control->font.face.empty() ? form.font.points : control->font.points;
        bold = control->font.bold;
        wraps = control->kind == platform::ControlKind::Label;
        // The insets take pixels off the usable width of a button, a check box and a frame's
        // caption.
        if (control->kind == platform::ControlKind::Button) insetPx = 8;
        if (control->kind == platform::ControlKind::CheckBox) insetPx = 18;
        if (control->kind == platform::ControlKind::Frame) insetPx = 16;
    }
    // The average character of the fonts the forms use, in pixels at 96 DPI
    // (bold faces a little wider), and their line height.
    const double charPx = points * (bold ? 0.77 : 0.7);
    const double linePx = std::ceil(points * 1.625);
    // Worked example: a 9-point label 300 px wide and 30 px high: a character is 9 × 0.7 = 6.3 px,
    // so floor(300 / 6.3) = 47 characters a line; a line is ceil(9 × 1.625) = 15 px, so 2 lines.
    // Both counts are at least 1, however small the control.
    const auto perLine = static_cast<std::size_t>(std::max(1.0, std::floor((widthPx - insetPx) / charPx)));
    const auto lines = static_cast<std::size_t>(std::max(1.0, std::floor(heightPx / linePx)));
    // A control that does not wrap refuses any line break and must hold the whole filled text on
    // one line.
    if (!wraps) return filled.find('\n') == std::string::npos && characters(filled) <= perLine;
    return wrappedLines(filled, perLine) <= lines;
}

LineErrors ManifestTexts_Load(const toml::table& root, const std::string& name, const std::string& version,
                              std::vector<std::pair<TextId, std::string>>& out) {
    LineErrors errors;
    const toml::node* node = root.get("texts");
    // Without a [texts] table there is nothing to check, and `out` is left as it was.
    if (!node) return errors;
    const auto* table = node->as_table();
    if (!table) {
        // A 'texts' key of another kind is one error, and nothing inside it is looked at.
        errors.push_back({lineOf(*node), "'texts' must be written as a [texts] table"});
        return errors;
    }
    for (auto&& [key, value] : *table) {
        // Errors carry the key's line rather than its value's.
        const int line = static_cast<int>(key.source().begin.line);
        const auto id = texts::Text_Find(key.str());
        if (!id) {
            errors.push_back({line, "unknown key " + quoted(key.str()) + " in [texts] (docs/texts.md lists the keys)"});
            continue;
        }
        const auto* words = value.as_string();
        if (!words) {
            errors.push_back({line, "[texts] " + quoted(key.str()) + " must be a text in quotes"});
            continue;
        }
        const std::string& text = words->get();
        const std::string prefix = "[texts] " + quoted(key.str()) + " ";
        // Tests run in this order and only the first failure is reported; tabs and other bytes
        // below 32 are refused, while bytes of 128 and above pass as parts of UTF-8 characters.
        // The length limit counts bytes. Accepted texts are appended in the table's iteration
        // order.
        if (std::any_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\r'; }))
            errors.push_back({line, prefix + "holds a control character other than a line break"});
        else if (text.size() > pack::kCarriedTextMaxBytes)
            errors.push_back({line, prefix + "is longer than " + std::to_string(pack::kCarriedTextMaxBytes) + " bytes"});
        else if (const auto fault = placeholderFault(*id, text))
            errors.push_back({line, prefix + *fault});
        else if (!TextFits(*id, text, name, version))
            errors.push_back({line, prefix + "is too long for its place in the window (docs/texts.md: Long texts)"});
        else
            out.emplace_back(*id, text);
    }
    return errors;
}

std::optional<std::string> LicenceText_Check(std::string_view bytes, std::string& problem) {
    // Only a leading byte-order mark is dropped; its bytes do not count in the byte numbers of the
    // messages.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string text;
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto where = [&] {
            return "line " + std::to_string(line) + ", byte " + std::to_string(at - lineStart + 1) + ": ";
        };
        const shared::Utf8Step step = shared::decodeUtf8At(bytes, at);
        if (step.length == 0) {
            problem = where() + "not UTF-8 (save the licence as UTF-8)";
            return std::nullopt;
        }
        const char32_t c = step.codePoint;
        if (c == '\r' || c == '\n') {
            // CR LF consumes both bytes as one LF; a lone CR becomes LF as well.
            if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
            text += '\n';
            ++at;
            ++line;
            lineStart = at;
            continue;
        }
        // Form feeds vanish and do not start a line.
        if (c == '\f') {
            ++at;
            continue;
        }
        // Tabs stay; DEL (127) is refused along with the C0 controls.
        if ((c < 32 && c != '\t') || c == 127) {
            problem = where() + "a control character (only line breaks and tabs are plain text)";
            return std::nullopt;
        }
        // Valid characters are copied as their original bytes, not re-encoded.
        text.append(bytes.substr(at, step.length));
        at += step.length;
    }
    // A text of only blanks, tabs and breaks, or only form feeds, counts as empty.
    if (text.find_first_not_of(" \t\n") == std::string::npos) {
        problem = "the licence is empty";
        return std::nullopt;
    }
    // The limit applies to the normalised text, so CR LF files are measured after their CRs are
    // gone; the message rounds the limit down to whole KB.
    if (text.size() > pack::kLicenceMaxBytes) {
        problem = "longer than " + std::to_string(pack::kLicenceMaxBytes / 1024) + " KB, the most a setup carries";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> LicenceText_Read(const std::filesystem::path& path, std::string& problem) {
    // Binary mode hands CR LF pairs to LicenceText_Check unchanged; a file that fails to open
    // leaves the stream failed and is reported as unreadable.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        problem = "cannot be read";
        return std::nullopt;
    }
    return LicenceText_Check(bytes.str(), problem);
}

} // namespace manifest
