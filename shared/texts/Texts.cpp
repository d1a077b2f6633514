/*
 * Holds every text the programs show. A table built at compile time from the INSTALLER_TEXTS list
 * gives each text's key, default, control and program, and a runtime array of overrides replaces
 * defaults with a program's own words. Text reads the override or the default, and Say also fills
 * {name} placeholders through Fill. Text_Carry and Text_Uncarry turn a text into one escaped line
 * and back; UninstallTexts_Write and UninstallTexts_Apply use them to store overrides as key=value
 * lines and set them again.
 */
#include "shared/texts/Texts.h"

#include "shared/base/TextEncoding.h"

#include <cstring>

namespace texts {
namespace {

// A program we ship is built with the texts it shows (INSTALLER_TEXTS_OF
// names it: Setup or Uninstall); the others' keys and defaults stay out of
// it. The build tool and the tests have them all.
#ifdef INSTALLER_TEXTS_OF
constexpr bool carried(Shown shown) { return shown == Shown::Both || shown == Shown::INSTALLER_TEXTS_OF; }
#else
constexpr bool carried(Shown) { return true; }
#endif

// The table holds no pointers: the keys and defaults are one block of
// texts, each entry their places in it, so that neither needs a relocation
// when the program is loaded (some 2 KB of table and relocations less).
#define INSTALLER_TEXT_STRINGS(id, key, shown, control, text) \
    carried(Shown::shown) ? key : nullptr, carried(Shown::shown) ? text : "",
// Two entries per text, the key at 2i and the default at 2i+1; a text the program does not carry
// gets a null key and an empty default.
constexpr const char* kStrings[] = {INSTALLER_TEXTS(INSTALLER_TEXT_STRINGS)};
#undef INSTALLER_TEXT_STRINGS
#define INSTALLER_TEXT_PLACE(id, key, shown, control, text) {Shown::shown, control},
constexpr struct {
    Shown shown;
    std::uint16_t control;
} kPlaces[] = {INSTALLER_TEXTS(INSTALLER_TEXT_PLACE)};
#undef INSTALLER_TEXT_PLACE
static_assert(sizeof kPlaces / sizeof kPlaces[0] == kTextCount);

constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Every empty text is the block's first byte.
constexpr std::size_t blockSize() {
    // Starts at 1 for the shared empty byte; null and empty texts take no space of their own, and
    // every other text takes its length plus its NUL.
    std::size_t size = 1;
    for (const char* text : kStrings)
        if (text && *text) size += length(text) + 1;
    return size;
}

constexpr std::uint16_t kNoKey = 0xFFFF;
struct Entry {
    std::uint16_t key;  // kNoKey for a text the program does not carry
    std::uint16_t text;
    std::uint16_t control;
    Shown shown;
};

struct Table {
    char block[blockSize()];
    Entry entries[kTextCount];
};
// Every offset must fit a uint16_t and stay below kNoKey, or a placed key could be read as
// missing.
static_assert(blockSize() < kNoKey);

constexpr Table makeTable() {
    Table table{};
    std::size_t at = 1;
    auto place = [&](const char* text) -> std::uint16_t {
        if (!text) return kNoKey;
        // An empty text points at block[0], which the value-initialized table leaves as NUL.
        if (!*text) return 0;
        const auto start = static_cast<std::uint16_t>(at);
        // Texts are packed in list order from offset 1: a first key "ab" takes bytes 1 to 3, so
        // the next text starts at 4.
        for (std::size_t i = 0; text[i]; ++i) table.block[at++] = text[i];
        table.block[at++] = '\0';
        return start;
    };
    for (std::size_t i = 0; i < kTextCount; ++i) {
        const std::uint16_t key = place(kStrings[2 * i]);
        table.entries[i] = {key, place(kStrings[2 * i + 1]), kPlaces[i].control, kPlaces[i].shown};
    }
    return table;
}
constexpr Table kTable = makeTable();

const char* keyOf(std::size_t i) {
    const auto key = kTable.entries[i].key;
    return key == kNoKey ? nullptr : kTable.block + key;
}
const char* defaultOf(std::size_t i) { return kTable.block + kTable.entries[i].text; }

// The program's own words, where set; a text without them shows its
// default. Nothing to construct: the table of pointers starts out empty.
std::string* words[kTextCount];

bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

} // namespace

TextInfo Text_Info(TextId id) {
    const auto i = static_cast<std::size_t>(id);
    return {keyOf(i), kTable.entries[i].shown, kTable.entries[i].control, defaultOf(i)};
}

std::optional<TextId> Text_Find(std::string_view key) {
    // A few dozen keys: looked through one by one, which also passes over
    // the keys of texts a program does not carry.
    for (std::size_t i = 0; i < kTextCount; ++i)
        if (const char* own = keyOf(i); own && key == own) return static_cast<TextId>(i);
    return std::nullopt;
}

std::string Text(TextId id) {
    const auto i = static_cast<std::size_t>(id);
    return words[i] ? *words[i] : std::string(defaultOf(i));
}

void Text_Set(TextId id, std::optional<std::string> text) {
    std::string*& set = words[static_cast<std::size_t>(id)];
    delete set;
    // The previous override is freed first; an empty optional makes the text show its default
    // again.
    set = text ? new std::string(std::move(*text)) : nullptr;
}

bool Text_IsSet(TextId id) { return words[static_cast<std::size_t>(id)] != nullptr; }

std::string Text_TitleOr(TextId title, const std::string& programTitle) {
    return Text_IsSet(title) ? Text(title) : programTitle;
}

void Text_ResetAll() {
    for (std::size_t i = 0; i < kTextCount; ++i) Text_Set(static_cast<TextId>(i), std::nullopt);
}

std::string Fill(std::string_view text, std::initializer_list<Value> values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '{') {
            const auto close = text.find('}', at);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(at + 1, close - at - 1);
                const Value* found = nullptr;
                for (const Value& v : values)
                    if (name == v.name) found = &v;
                if (found) {
                    out += found->value;
                    at = close + 1;
                    continue;
                }
            }
        }
        out += text[at++];
    }
    return out;
}

std::string Say(TextId id, std::initializer_list<Value> values) { return Fill(Text(id), values); }

std::optional<std::vector<std::string>> Text_Placeholders(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A '}' outside a placeholder, an empty "{}", an unclosed '{', or a name with other
        // characters makes the whole text invalid; each name is listed once, in the order first
        // seen.
        if (text[at] == '}') return std::nullopt;
        if (text[at] != '{') continue;
        const auto close = text.find('}', at);
        if (close == std::string_view::npos || close == at + 1) return std::nullopt;
        const std::string name(text.substr(at + 1, close - at - 1));
        for (char c : name)
            if (!isNameChar(c)) return std::nullopt;
        bool known = false;
        for (const auto& n : names) known = known || n == name;
        if (!known) names.push_back(name);
        at = close;
    }
    return names;
}

std::string Text_Carry(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A CR directly before an LF is dropped, so CRLF, a lone CR and a lone LF all become the
        // two characters \n, which Text_Uncarry turns back into CRLF.
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        if (c == '\n' || c == '\r')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Text_Uncarry(std::string_view carried) {
    std::string out;
    for (std::size_t at = 0; at < carried.size(); ++at) {
        const char c = carried[at];
        // Control characters may not appear in a carried text, and a backslash must be followed by
        // n, t or another backslash; anything else, including a backslash at the end, rejects the
        // whole text.
        if (static_cast<unsigned char>(c) < 32 || c == 127) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at == carried.size()) return std::nullopt;
        switch (carried[at]) {
        case 'n': out += "\r\n"; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::string UninstallTexts_Write(const std::vector<std::pair<TextId, std::string>>& texts) {
    std::string out;
    // One line per text: the key, '=', the carried text, and a CRLF.
    for (const auto& [id, text] : texts) out += std::string(Text_Info(id).key) + "=" + Text_Carry(text) + "\r\n";
    return out;
}

bool UninstallTexts_Apply(std::string_view content) {
    // Content that is not valid UTF-8 is rejected as a whole, before any text is set.
    if (!shared::isValidUtf8(content)) return false;
    for (std::size_t at = 0; at < content.size();) {
        // Lines end at LF, with one CR before it dropped; the last line needs no line end.
        auto end = content.find('\n', at);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The key is whatever stands before the first '=', so the text itself may contain '='. A
        // line without '=', with an unknown key, or with a text Text_Uncarry rejects is skipped,
        // and the other lines still apply.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto id = Text_Find(line.substr(0, equals));
        auto text = Text_Uncarry(line.substr(equals + 1));
        if (id && text) Text_Set(*id, std::move(*text));
    }
    return true;
}

} // namespace texts
