/*
 * Reads a setup manifest written in TOML into a Manifest. It checks each value and collects every
 * problem with its line instead of stopping at the first one. Manifest_Load reads the file and
 * passes its text to Manifest_Parse, which parses the TOML and runs a Loader over the root table.
 * The Loader reads the sections in a fixed order, each through a Section that reports unknown keys
 * and wrongly typed values into one shared Errors list. Folder sources are listed by FolderWalk
 * and filtered with GlobMatch patterns, and every file goes through one check of its target and of
 * duplicate targets; a Manifest is returned only when no error was found.
 */
#include "tool/manifest/Manifest.h"
#include "tool/manifest/ManifestTexts.h"

#include "client/compression/Compression.h"
#include "client/pack/ConfigRecords.h"
#include "shared/base/HexText.h"
#include "shared/base/TextCase.h"
#include "shared/base/TextEncoding.h"
#include "shared/base/WindowsNames.h"
#include "shared/system/ShellLinks.h"
#include "tool/OutputPlace.h"
#include "tool/ScriptText.h"
#include "tool/resources/ProgramFace.h"

#include "shared/platform/host/HostFileSystem.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

using namespace shared;

namespace manifest {

namespace fs = std::filesystem;

namespace {

// Used whenever neither [setup] nor a [[files]] table names a method.
constexpr std::string_view kDefaultMethod = "zlib";
// Compared without regard to ASCII case; it stands for the application's own Start-menu folder,
// 'start_menu_folder'.
constexpr std::string_view kUserFolderMarker = "%USERFOLDER%";
// File targets may start only with the placeholders that the setup program
// and the uninstaller expand to the same folder. The others differ between
// them: %currentdir%\ and %rootdir%\ are the setup program's folder (and its
// drive) at install time but the installation folder at removal, and the
// setup program's %winsysdir%\ is the Windows folder's SYSTEM, not system32.
constexpr std::array<std::string_view, 2> kFilePlaceholders{"%userdir%\\", "%windir%\\"};
// Changes only 'A' to 'Z', so bytes of UTF-8 sequences pass unchanged.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A prefix longer than s never matches, because substr then returns all of s, which is shorter
// than the prefix.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Keeps empty parts, so "a//b" gives "a", "", "b", a trailing separator gives a trailing empty
// part, and an empty text gives one empty part. The callers rely on this to detect "\\" and empty
// names.
std::vector<std::string> splitParts(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = s.find(separator, start);
        parts.emplace_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A name's characters (a byte that is no UTF-8 counts as one).
std::vector<std::string_view> charactersOf(std::string_view text) {
    // Slices text into characters so that '?' in a pattern stands for one whole UTF-8 character
    // and not one byte.
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        // The max keeps the loop moving forward if the decoder reports a length of 0.
        const std::size_t length = std::max<std::size_t>(decodeUtf8At(text, at).length, 1);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// One part of a path: "*" any run, "?" any one character.
bool matchPart(std::string_view patternText, std::string_view nameText) {
    // This is greedy matching that backtracks only to the last '*'. For pattern "a*c" against
    // "abbc", the '*' first takes nothing, the 'c' fails against 'b', then the star takes "b" and
    // then "bb", and the 'c' matches.
    const auto pattern = charactersOf(patternText);
    const auto name = charactersOf(nameText);
    // starP is where the last '*' was seen (npos means none yet), and starN is the name position
    // that star's run currently ends at.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Characters compare as byte slices, so the match is case-sensitive and makes no Unicode
        // folding.
        if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == "*") {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Retry after the last star, letting that star take one more character of the name.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") ++p;
    // The pattern must be used up as well; "ab" against the name "a" leaves 'b' and fails.
    return p == pattern.size();
}

// Pattern parts from p against path parts from n. Each (p, n) that failed
// is remembered: without that, many "**" parts try every way of splitting
// the path again and again (a short pattern could hang the build).
bool matchParts(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& path,
                std::size_t n, std::vector<char>& failed) {
    // Success needs both lists used up: "docs" does not match "docs/a.txt".
    if (p == pattern.size()) return n == path.size();
    // The table has one row per pattern part and (path parts + 1) columns, because n can equal
    // path.size() when "**" has consumed the whole path.
    char& known = failed[p * (path.size() + 1) + n];
    // A (p, n) pair already known to fail is answered at once. Successes need no entry, because
    // the first one ends the whole search.
    if (known) return false;
    bool matched = false;
    if (pattern[p] == "**") {
        for (std::size_t skip = n; skip <= path.size() && !matched; ++skip)
            matched = matchParts(pattern, p + 1, path, skip, failed);
    } else {
        // A single part must meet a path part of its own: "*" never crosses a '/'.
        matched = n < path.size() && matchPart(pattern[p], path[n]) && matchParts(pattern, p + 1, path, n + 1, failed);
    }
    // Only failures are recorded; this is what bounds the work to one visit per (p, n) pair.
    if (!matched) known = 1;
    return matched;
}

// The TOML parser's lines count from 1.
int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// The errors of one manifest, each with its line.
class Errors {
public:
    // Errors keep the order they were added until format sorts them.
    void add(int line, std::string message) { list_.push_back({line, std::move(message)}); }
    bool empty() const { return list_.empty(); }
    // Builds "path:line: message" lines. The stable sort orders them by line and keeps the order
    // in which errors of the same line were added.
    std::vector<std::string> format(const fs::path& path) const {
        auto sorted = list_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> lines;
        for (const auto& [line, message] : sorted)
            lines.push_back(platform::HostPathText(path) + ":" + std::to_string(line) + ": " + message);
        return lines;
    }

private:
    std::vector<std::pair<int, std::string>> list_;
};

// Names from the build machine's folders may be bytes that are no UTF-8:
// shown with those bytes as \xHH, so that every message is UTF-8.
std::string inQuotes(std::string_view s) { return "'" + utf8Shown(s) + "'"; }

// Drops leading zeros but keeps at least four hex digits from the padded text: "0000001F" gives
// "U+001F", and "0001F600" gives "U+1F600".
std::string codePointText(char32_t c) {
    std::string digits = hexText8(static_cast<std::uint32_t>(c));
    return "U+" + digits.substr(digits.find_first_not_of('0') < 4 ? digits.find_first_not_of('0') : 4);
}

// What Windows refuses in one file or folder name, in words ("holds ..."),
// or nothing.
std::optional<std::string> nameFault(const std::string& name) {
    // Each fault becomes a phrase beginning "holds", so callers can append it after the quoted
    // path.
    const NameCheck check = checkWindowsName(name);
    switch (check.fault) {
    case NameFault::None: return std::nullopt;
    case NameFault::Empty: return std::string("holds an empty name");
    case NameFault::NotUtf8: return "holds " + inQuotes(name) + ", which is not UTF-8";
    case NameFault::DotPart: return "holds a folder named " + inQuotes(name);
    case NameFault::Device:
        return "holds " + inQuotes(name) + ", a device name Windows reserves (with any extension)";
    case NameFault::ControlCharacter: return "holds a control character (" + codePointText(check.character) + ")";
    case NameFault::ForbiddenCharacter: {
        // ForbiddenCharacter is shown as one byte, which holds for characters below 128.
        std::string character(1, static_cast<char>(check.character));
        return "holds " + inQuotes(character) + ", which Windows does not allow in names";
    }
    case NameFault::EndsWithDotOrBlank:
        return "holds " + inQuotes(name) + ", which ends in a dot or a blank (Windows drops them)";
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

// A table of the manifest with the keys it may hold.
class Section {
public:
    // `told`: keys reported on their own, not as unknown.
    Section(const toml::table& table, std::string name, Errors& errors, std::vector<std::string_view> keys,
            std::vector<std::string_view> told = {})
        : table_(table), name_(std::move(name)), errors_(errors) {
        // Each key that is neither allowed nor 'told' is reported on its own line, together with
        // the full list of allowed keys.
        for (auto&& [key, value] : table) {
            if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) continue;
            if (std::find(told.begin(), told.end(), key.str()) != told.end()) continue;
            std::string known;
            for (auto k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
            errors_.add(static_cast<int>(key.source().begin.line),
                        "unknown key " + inQuotes(key.str()) + " in " + name_ + " (its keys: " + known + ")");
        }
    }

    // The line of the table's header, used for missing keys, which have no line of their own.
    int line() const { return manifest::lineOf(table_); }
    // Falls back to the table's line when the key is absent, so an error about a missing key still
    // points into the right table.
    int lineOf(std::string_view key) const {
        const toml::node* node = table_.get(key);
        return node ? manifest::lineOf(*node) : line();
    }
    // True for a key of any type, even one whose value was rejected, which is what the
    // mutual-exclusion checks in [signing] need.
    bool has(std::string_view key) const { return table_.contains(key); }
    Errors& errors() { return errors_; }

    // A text without control characters (TOML texts are UTF-8).
    std::optional<std::string> text(std::string_view key, bool required) {
        // A missing required key is reported once, at the table's line; a missing optional key is
        // silent.
        const toml::node* node = table_.get(key);
        if (!node) {
            if (required) errors_.add(line(), name_ + " needs the key " + inQuotes(key));
            return std::nullopt;
        }
        const auto* value = node->as_string();
        if (!value) {
            errors_.add(manifest::lineOf(*node), inQuotes(key) + " must be a text in quotes");
            return std::nullopt;
        }
        const std::string& text = value->get();
        // Rejects bytes 0 to 31, tab included. The cast keeps UTF-8 bytes of 128 and above from
        // reading as negative and being refused.
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
            errors_.add(manifest::lineOf(*node), inQuotes(key) + " holds a control character");
            return std::nullopt;
        }
        // Returns the text exactly as written, with no trimming.
        return text;
    }

    // A text as it stands (paths of the build machine).
    std::optional<std::string> hostText(std::string_view key, bool required) {
        const toml::node* node = table_.get(key);
        if (!node) {
            if (required) errors_.add(line(), name_ + " needs the key " + inQuotes(key));
            return std::nullopt;
        }
        if (const auto* value = node->as_string()) return value->get();
        errors_.add(manifest::lineOf(*node), inQuotes(key) + " must be a text in quotes");
        return std::nullopt;
    }

    // An absent key gives nullopt without an error, so callers choose the default through
    // value_or.
    std::optional<bool> boolean(std::string_view key) {
        const toml::node* node = table_.get(key);
        if (!node) return std::nullopt;
        if (const auto* value = node->as_boolean()) return value->get();
        errors_.add(manifest::lineOf(*node), inQuotes(key) + " must be true or false");
        return std::nullopt;
    }

    // Returns the full 64-bit value; range checks are left to the caller.
    std::optional<std::int64_t> integer(std::string_view key) {
        const toml::node* node = table_.get(key);
        if (!node) return std::nullopt;
        if (const auto* value = node->as_integer()) return value->get();
        errors_.add(manifest::lineOf(*node), inQuotes(key) + " must be a whole number");
        return std::nullopt;
    }

    // Anything other than an array of strings gives a single error at the key's line, but the
    // strings found are still returned, so later checks see them.
    std::vector<std::string> texts(std::string_view key) {
        std::vector<std::string> result;
        const toml::node* node = table_.get(key);
        if (!node) return result;
        const auto* array = node->as_array();
        bool ok = array != nullptr;
        if (array)
            for (const auto& element : *array) {
                if (const auto* s = element.as_string())
                    result.push_back(s->get());
                else
                    ok = false;
            }
        if (!ok) errors_.add(manifest::lineOf(*node), inQuotes(key) + " must be a list of texts, e.g. [\"*.txt\"]");
        return result;
    }

private:
    const toml::table& table_;
    std::string name_;
    Errors& errors_;
};

// The tables of an array of tables such as [[files]]; reports anything else.
std::vector<const toml::table*> tablesOf(const toml::table& root, std::string_view key, Errors& errors) {
    // An absent key gives an empty list and no error; callers that need the key check
    // root.contains themselves.
    std::vector<const toml::table*> tables;
    const toml::node* node = root.get(key);
    if (!node) return tables;
    const auto* array = node->as_array();
    // Catches both a plain [files] table and an inline array holding other values.
    if (!array || !array->is_array_of_tables()) {
        errors.add(lineOf(*node), inQuotes(key) + " must be written as [[" + std::string(key) + "]] tables");
        return tables;
    }
    // Every element is a table here, because is_array_of_tables succeeded above.
    for (const auto& element : *array) tables.push_back(element.as_table());
    return tables;
}

// The stored-as-is name is accepted apart from the compression stages.
bool knownMethod(const std::string& method) {
    return method == kStoredAsIs || compression::StagesOfMethod(method).has_value();
}

// Joins the names as "a, b or c"; a single method gives just its name.
std::string methodList() {
    std::string list;
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        list += (i == 0 ? "" : i + 1 == kMethods.size() ? " or " : ", ") + std::string(kMethods[i]);
    return list;
}

// What is wrong with a file target, or nothing.
std::optional<std::string> targetProblem(const std::string& target) {
    // The prefix comparison is case-sensitive, so "%UserDir%\\" is refused as the message says.
    const auto placeholder = std::find_if(kFilePlaceholders.begin(), kFilePlaceholders.end(),
                                          [&](std::string_view p) { return startsWith(target, p); });
    if (placeholder == kFilePlaceholders.end())
        return "target " + inQuotes(target) +
               " must start with %userdir%\\ (the installation folder) or %windir%\\, written in lower case; "
               "the setup program and the uninstaller read other placeholders differently";
    // Example: "%userdir%\\bin\\app.exe" leaves "bin\\app.exe" to be checked part by part.
    const std::string rest = target.substr(placeholder->size());
    // "%userdir%\\" alone or "%userdir%\\docs\\" names a folder, not a file.
    if (rest.empty() || rest.back() == '\\') return "target " + inQuotes(target) + " names no file";
    // Parts are checked in order and the first problem wins, so one message is given per target.
    for (const auto& part : splitParts(rest, '\\')) {
        // An empty part comes from a doubled backslash, as in "%userdir%\\a\\\\b".
        if (part.empty()) return "target " + inQuotes(target) + " holds an empty folder name (\\\\)";
        // ".." anywhere in a target is refused, even where the rest would stay inside the folder.
        if (part == "..") return "target " + inQuotes(target) + " leads out of " + std::string(*placeholder) + " with '..'";
        if (const auto fault = nameFault(part)) {
            // A '/' in a part is the most likely slip, so the message adds how folders are
            // separated.
            const bool slash = checkWindowsName(part).character == U'/';
            return "target " + inQuotes(target) + " " + *fault + (slash ? " (folders are separated by \\)" : "");
        }
    }
    return std::nullopt;
}

// What is wrong with a folder below the Start menu's programs folder.
std::optional<std::string> folderProblem(std::string_view what, const std::string& folder) {
    // An empty folder text splits into one empty part and is reported as an empty folder name.
    for (const auto& part : splitParts(folder, '\\')) {
        if (part.empty()) return std::string(what) + " " + inQuotes(folder) + " holds an empty folder name";
        // "." is refused as well as "..": folder parts must be real names below the programs
        // folder.
        if (part == ".." || part == ".")
            return std::string(what) + " " + inQuotes(folder) + " must lie inside the Start menu's programs folder";
        if (const auto fault = nameFault(part)) return std::string(what) + " " + inQuotes(folder) + " " + *fault;
    }
    return std::nullopt;
}

// A shortcut's name: the name of its link file, name + ".lnk". The
// application's name names a folder too (its default installation folder).
std::optional<std::string> nameProblem(std::string_view what, const std::string& name, bool namesFolder) {
    // An empty name is reported before nameFault so that the message reads plainly.
    if (name.empty()) return std::string(what) + " is empty";
    const auto fault = nameFault(name);
    // A fault in a shortcut's name counts only if it remains once ".lnk" is appended. A name
    // ending in a dot is one example: the link file's added ".lnk" no longer ends in a dot. A name
    // that is also a folder's name gets no such allowance.
    if (fault && (namesFolder || nameFault(name + ".lnk")))
        return std::string(what) + " " + inQuotes(name) + " " + *fault;
    return std::nullopt;
}

// A registry key name holds no "\"; the system takes at most 255 characters.
constexpr std::size_t kMaxIdLength = 255;

std::optional<std::string> idProblem(const std::string& id) {
    // Checked here, not only when 'id' is absent, so "id = \"\"" is refused.
    if (id.empty()) return std::string("'id' is empty");
    // Only '\' is refused; the other name rules apply to files, not to registry keys.
    if (id.find('\\') != std::string::npos)
        return "'id' " + inQuotes(id) + " holds '\\', which a registry key's name cannot hold";
    // The length is the text's size in bytes of UTF-8.
    if (id.size() > kMaxIdLength)
        return "'id' is longer than " + std::to_string(kMaxIdLength) +
               " characters, the most a registry key's name holds";
    return std::nullopt;
}

// The name's ASCII letters, digits, dots, dashes and underscores ("Harbour
// Demo" gives "HarbourDemo"): a key name that reads the same in every code
// page.
std::string idOfName(const std::string& name) {
    std::string id;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_')
            id += c;
    return id.empty() ? std::string("Application") : id;
}

// The files of a folder source, and the links in it that cannot be taken as
// they are. Links are followed where they stay inside the folder (or
// anywhere, when the manifest allows links outside): a link to a file stands
// for that file, a link to a folder for that folder's files below the
// link's name. What a link leads to is compared after resolving every link
// on the way, so "docs/../../secret.txt" or a chain of links counts where it
// ends.
struct FolderWalk {
    // A link that cannot be installed as it stands: left in the folder, it would silently drop or
    // add files.
    struct Link {
        std::string relative;  // "/" between the parts
        std::string problem;   // the rest of the message after the quoted path
        bool toFile = false;   // it leads to a file (and counts only where that file would be chosen)
    };

    // The walk runs from the constructor. On failure, failure is set and files and links hold what
    // was found before it.
    FolderWalk(const fs::path& folder, bool allowOutside) : allowOutside_(allowOutside) {
        std::error_code ec;
        // The canonical root is the reference for both the outside test and the cycle test; it is
        // also the first folder pushed onto walking_.
        root_ = fs::canonical(folder, ec);
        if (ec) {
            failure = ec;
            return;
        }
        walk(folder, root_, "");
    }

    std::vector<std::string> files;
    std::vector<Link> links;
    std::optional<std::error_code> failure;

private:
    // A link to the root itself is not outside; it then counts as a cycle, since root_ is always
    // on walking_.
    bool leadsOutside(const fs::path& real) const { return real != root_ && !tool::inside(root_, real); }

    // `reached` is the folder as the walk reached it (through links, maybe),
    // `real` where it lies; the folders being walked are the cycle's test.
    void walk(const fs::path& reached, const fs::path& real, const std::string& prefix) {
        // walking_ holds only the folders on the current path from the root, so a folder reached
        // by two separate links is walked under each name.
        walking_.push_back(real);
        std::error_code ec;
        // The iterator stops at its first error; that error is kept below unless an earlier one
        // already was.
        for (fs::directory_iterator it(reached, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path entry = it->path();
            // Relative paths use "/" between parts whatever the host separator is, which is the
            // form that GlobMatch patterns match against.
            const std::string relative = prefix + platform::HostPathText(entry.filename());
            std::error_code status;
            // Links are tested before the type tests, which would follow them.
            const bool isLink = it->is_symlink(status);
            if (isLink) {
                link(entry, relative);
            } else if (it->is_directory(status)) {
                folder(entry, fs::canonical(entry, status), relative);
            } else if (it->is_regular_file(status)) {
                // Devices, pipes and sockets take none of the branches and are passed over.
                files.push_back(relative);
            }
        }
        // Only the first failure is kept; nested walks report theirs first.
        if (ec && !failure) failure = ec;
        walking_.pop_back();
    }

    void folder(const fs::path& entry, const fs::path& real, const std::string& relative) {
        // A folder that is already being walked would recurse without end; it is reported instead.
        // Its toFile stays false, so only an exclude pattern passes it over.
        if (std::find(walking_.begin(), walking_.end(), real) != walking_.end()) {
            links.push_back({relative, "leads back to " + inQuotes(platform::HostPathText(real)) +
                                           ", a folder that holds it (a cycle of links)"});
            return;
        }
        // The walk continues through the path as reached, so the files of a linked folder are
        // listed below the link's name.
        walk(entry, real, relative + "/");
    }

    void link(const fs::path& entry, const std::string& relative) {
        std::error_code ec;
        // The link's text as written, kept for the message if the target is missing.
        const std::string text = platform::HostPathText(fs::read_symlink(entry, ec));
        // canonical resolves the whole chain, relative parts included, so a link's destination is
        // judged where it finally lies. ec is overwritten here, so only canonical's result decides
        // the branches below.
        const fs::path real = fs::canonical(entry, ec);
        // A chain that loops is reported apart from a missing target, because "does not exist"
        // would mislead there.
        if (ec == std::errc::too_many_symbolic_link_levels) {
            links.push_back({relative, "is a link that never ends in a file or folder (a cycle of links)"});
            return;
        }
        if (ec) {
            links.push_back({relative, "is a link to " + inQuotes(text) + ", which does not exist"});
            return;
        }
        const bool toFile = fs::is_regular_file(real, ec);
        // The error codes of these two tests are not consulted; an unreadable target simply takes
        // neither form.
        if (!toFile && !fs::is_directory(real, ec)) return;  // a device or a pipe, passed over like one in the folder
        // With allowOutside_, outside links are followed like inside ones.
        if (leadsOutside(real) && !allowOutside_) {
            links.push_back({relative,
                             "is a link to " + inQuotes(platform::HostPathText(real)) + ", outside the folder; " +
                                 std::string(kAllowOutsideLinks) + " = true in its [[files]] table takes it",
                             toFile});
            return;
        }
        // A link to a file is listed under the link's name, not under the target's name.
        if (toFile)
            files.push_back(relative);
        else
            folder(entry, real, relative);
    }

    fs::path root_;
    bool allowOutside_;
    std::vector<fs::path> walking_;
};

class Loader {
public:
    // dir_ is the manifest's folder; every source, icon, licence and signing file is looked for
    // relative to it.
    Loader(const fs::path& path, Errors& errors) : path_(path), dir_(path.parent_path()), errors_(errors) {}

    // The order matters. Setup comes first for the default method that addFile fills in.
    // Application must precede texts (name and version), files (the licence) and shortcuts
    // (start_menu_folder). The program check waits until every file, the licence included, is
    // known.
    Manifest load(const toml::table& root) {
        Manifest m;
        m.path = path_;
        // Built only for its constructor's reports of unknown top-level keys.
        Section top(root, "the manifest", errors_, {"application", "setup", "files", "shortcuts", "registry", "signing", "texts"});
        loadSetup(root, m);
        loadSigning(root, m);
        loadApplication(root, m);
        // The texts loader returns its own (line, message) pairs, which are merged into the one
        // list.
        for (auto& [line, message] : ManifestTexts_Load(root, m.name, m.version, m.texts)) errors_.add(line, message);
        const auto fileTables = tablesOf(root, "files", errors_);
        // A 'files' key of the wrong form was already reported by tablesOf, so only a missing key
        // gets this message.
        if (fileTables.empty() && !root.contains("files"))
            errors_.add(1, "the manifest lists no files: add a [[files]] table");
        for (const auto* table : fileTables) loadFiles(*table, m);
        // The licence is added after all [[files]] tables. A [[files]] entry with the same target
        // is therefore reported on the licence's line, naming the entry's line.
        if (licence_) addFile(m, *licence_);
        checkProgram(m);
        for (const auto* table : tablesOf(root, "shortcuts", errors_)) loadShortcut(*table, m);
        for (const auto* table : tablesOf(root, "registry", errors_)) loadRegistry(*table, m);
        return m;
    }

private:
    // Returns null both when the key is absent and when it is no table; only the second case is an
    // error.
    const toml::table* table(const toml::table& root, std::string_view key) {
        const toml::node* node = root.get(key);
        if (!node) return nullptr;
        if (const auto* t = node->as_table()) return t;
        errors_.add(lineOf(*node), inQuotes(key) + " must be written as a [" + std::string(key) + "] table");
        return nullptr;
    }

    void loadSetup(const toml::table& root, Manifest& m) {
        // Set before looking for [setup], so a manifest without it still compresses with the
        // default.
        m.defaultMethod = std::string(kDefaultMethod);
        const auto* t = table(root, "setup");
        if (!t) return;
        Section s(*t, "[setup]", errors_, {"compression", "required_size", "solid"});
        m.solid = s.boolean("solid").value_or(false);
        if (auto method = s.text("compression", false)) {
            if (knownMethod(*method))
                m.defaultMethod = *method;
            else
                errors_.add(s.lineOf("compression"), "unknown compression method " + inQuotes(*method) + " (methods: " +
                                                         methodList() + ")");
        }
        if (auto size = s.integer("required_size")) {
            // The upper bound is the largest 32-bit signed value, which the int32 field can hold.
            if (*size < 0 || *size > std::numeric_limits<std::int32_t>::max())
                errors_.add(s.lineOf("required_size"), "'required_size' must lie between 0 and 2147483647 bytes");
            else
                m.requiredSize = static_cast<std::int32_t>(*size);
        }
    }

    void loadSigning(const toml::table& root, Manifest& m) {
        const auto* t = table(root, "signing");
        if (!t) return;
        // Given its own message, and passed to Section as 'told' so it is not also called unknown.
        if (t->contains("password")) {
            errors_.add(lineOf(*t->get("password")),
                        "the signing password is never written in the manifest: name the environment variable "
                        "that holds it (password_env) or its file (password_file)");
        }
        Section s(*t, "[signing]", errors_,
                  {"certificate", "key", "pkcs12", "password_env", "password_file", "timestamp_url"}, {"password"});
        // Resolves a signing file beside the manifest. A missing key gives an empty text; a
        // missing file gives an error and an empty text.
        const auto file = [&](std::string_view key) -> std::string {
            const auto given = s.hostText(key, false);
            if (!given) return {};
            const fs::path path = dir_ / platform::HostPath(*given);
            if (!fs::is_regular_file(path)) {
                errors_.add(s.lineOf(key), inQuotes(key) + " file " + inQuotes(*given) + " not found (looked for " +
                                               platform::HostPathText(path) + ")");
                return {};
            }
            return platform::HostPathText(path);
        };
        tool::SigningSettings& signing = m.signing;
        signing.certificate = file("certificate");
        signing.key = file("key");
        signing.pkcs12 = file("pkcs12");
        signing.passwordFile = file("password_file");
        signing.passwordVariable = s.text("password_env", false).value_or("");
        signing.timestampUrl = s.text("timestamp_url", false).value_or("");
        // Accepted forms: 'pkcs12' alone, or 'certificate' with 'key'. For example, only 'key'
        // gives "needs the key's 'certificate'".
        if (!s.has("certificate") && !s.has("key") && !s.has("pkcs12"))
            errors_.add(s.line(), "[signing] needs 'pkcs12', or 'certificate' and 'key'");
        else if (s.has("pkcs12") && (s.has("certificate") || s.has("key")))
            errors_.add(s.line(), "[signing] takes 'pkcs12', or 'certificate' and 'key', not both");
        else if (!s.has("pkcs12") && s.has("certificate") != s.has("key"))
            errors_.add(s.line(), s.has("key") ? "[signing] needs the key's 'certificate'"
                                               : "[signing] needs the certificate's private 'key'");
        // Checked apart from the chain above, so both errors can appear together.
        if (s.has("password_env") && s.has("password_file"))
            errors_.add(s.lineOf("password_file"), "[signing] takes 'password_env' or 'password_file', not both");
    }

    void loadApplication(const toml::table& root, Manifest& m) {
        const auto* t = table(root, "application");
        if (!t) {
            // A non-table 'application' was already reported by table(), so only absence is
            // reported here.
            if (!root.contains("application")) errors_.add(1, "the manifest needs an [application] table");
            return;
        }
        Section s(*t, "[application]", errors_,
                  {"name", "id", "version", "publisher", "program", "start_menu_folder", "licence", "scope",
                   "desktop_shortcut", "icon", "copyright"});
        // Read first so scope and the desktop shortcut are set even when the name is refused.
        loadPlacement(s, m);
        if (auto name = s.text("name", true)) {
            // The name also names a folder, so the ".lnk" allowance of nameProblem does not apply.
            if (auto problem = nameProblem("'name'", *name, true))
                errors_.add(s.lineOf("name"),
                            *problem + " (it is also the desktop shortcut's name and the installation folder's)");
            else if (name->size() > pack::kConfigValueLength)
                errors_.add(s.lineOf("name"), "'name' " + inQuotes(*name) + " is longer than " +
                                                  std::to_string(pack::kConfigValueLength) +
                                                  " bytes in UTF-8, the most the setup program holds");
            else
                m.name = *name;
        }
        if (auto id = s.text("id", false)) {
            if (auto problem = idProblem(*id))
                errors_.add(s.lineOf("id"), *problem);
            else
                m.id = *id;
        } else {
            // Derived from m.name, which is still empty if the name was refused; idOfName then
            // gives "Application".
            m.id = idOfName(m.name);
        }
        m.version = s.text("version", false).value_or("");
        // An empty or absent version is allowed; only a given one is parsed.
        if (!m.version.empty() && !resources::Version_Parse(m.version))
            errors_.add(s.lineOf("version"), "'version' " + inQuotes(m.version) +
                                                 " must be up to four numbers from 0 to 65535 with dots between "
                                                 "them, as in \"2.1\" or \"1.0.3.12\"");
        m.publisher = s.text("publisher", false).value_or("");
        m.copyright = s.text("copyright", false).value_or("");
        if (auto icon = s.hostText("icon", false)) {
            const fs::path source = dir_ / platform::HostPath(*icon);
            if (!fs::is_regular_file(source))
                errors_.add(s.lineOf("icon"), "icon file " + inQuotes(*icon) + " not found (looked for " +
                                                  platform::HostPathText(source) + ")");
            else
                m.icon = source;
        }
        if (auto program = s.text("program", false)) {
            // Kept for checkProgram, which runs after the files are loaded.
            programLine_ = s.lineOf("program");
            if (auto problem = targetProblem(*program))
                errors_.add(programLine_, "'program': " + *problem);
            else
                m.program = *program;
        }
        if (auto folder = s.text("start_menu_folder", false)) {
            if (auto problem = folderProblem("'start_menu_folder'", *folder))
                errors_.add(s.lineOf("start_menu_folder"), *problem);
            else
                m.startMenuFolder = *folder;
        }
        if (auto licence = s.hostText("licence", false)) {
            const int line = s.lineOf("licence");
            const fs::path source = dir_ / platform::HostPath(*licence);
            if (!fs::is_regular_file(source)) {
                errors_.add(line, "licence file " + inQuotes(*licence) + " not found (looked for " + platform::HostPathText(source) + ")");
            } else {
                // The licence is installed into the installation folder under its own file name,
                // with the default method and keep false. It is added in load after the [[files]]
                // tables.
                licence_ = ManifestFile{source, "%userdir%\\" + platform::HostPathText(source.filename()), "", false, line};
                std::string problem;
                // The text is read here as well; on failure LicenceText_Read leaves its reason in
                // problem.
                m.licenceText = LicenceText_Read(source, problem);
                if (!m.licenceText) errors_.add(line, "licence file " + inQuotes(*licence) + ": " + problem);
            }
        }
    }

    // Whose the installation is, and whether it proposes a desktop shortcut.
    void loadPlacement(Section& s, Manifest& m) {
        if (auto scope = s.text("scope", false)) {
            if (*scope == "user" || *scope == "machine")
                m.scope = *scope;
            else
                errors_.add(s.lineOf("scope"), "'scope' must be \"user\" or \"machine\", not " + inQuotes(*scope));
        }
        // Defaults to proposing a desktop shortcut when the key is absent.
        m.desktopShortcut = s.boolean("desktop_shortcut").value_or(true);
    }

    void loadFiles(const toml::table& t, Manifest& m) {
        Section s(t, "[[files]]", errors_,
                  {"source", "target", "compression", "keep", "include", "exclude", kAllowOutsideLinks});
        // Every key is read before the early return below, so one run reports all of the table's
        // problems.
        const auto source = s.hostText("source", true);
        auto target = s.text("target", true);
        const bool keep = s.boolean("keep").value_or(false);
        const bool allowOutsideLinks = s.boolean(kAllowOutsideLinks).value_or(false);
        // An unknown method is reported and the default is used, so the table's files are still
        // checked.
        std::string method;  // empty: the manifest's default
        if (auto given = s.text("compression", false)) {
            if (knownMethod(*given))
                method = *given;
            else
                errors_.add(s.lineOf("compression"),
                            "unknown compression method " + inQuotes(*given) + " (methods: " + methodList() + ")");
        }
        const auto include = s.texts("include");
        const auto exclude = s.texts("exclude");
        // A missing source or target was already reported by the Section.
        if (!source || !target) return;

        const int line = s.lineOf("source");
        const fs::path path = dir_ / platform::HostPath(*source);
        std::error_code ec;
        // The std::error_code overloads avoid throwing. An unreadable path falls through to the
        // "not found" message.
        if (fs::is_regular_file(path, ec)) {
            if (s.has("include") || s.has("exclude"))
                errors_.add(s.lineOf(s.has("include") ? "include" : "exclude"),
                            "'include' and 'exclude' choose files of a folder; " + inQuotes(*source) + " is a file");
            if (s.has(kAllowOutsideLinks))
                errors_.add(s.lineOf(kAllowOutsideLinks), inQuotes(kAllowOutsideLinks) +
                                                              " concerns the links in a folder; " + inQuotes(*source) +
                                                              " is a file");
            // A folder target takes the file's name: source "bin/app.exe" with target
            // "%userdir%\\bin\\" gives "%userdir%\\bin\\app.exe".
            if (!target->empty() && target->back() == '\\') *target += platform::HostPathText(path.filename());
            addFile(m, {path, *target, method, keep, s.lineOf("target")});
        } else if (fs::is_directory(path, ec)) {
            // A folder's files go below the target, so it must end with '\'.
            if (target->empty() || target->back() != '\\') {
                errors_.add(s.lineOf("target"), "the target of folder " + inQuotes(*source) +
                                                    " must end with \\ (the folder its files go to)");
                return;
            }
            // include is passed by value because addTree may add "**" to it.
            addTree(m, s, path, *source, *target, method, keep, allowOutsideLinks, include, exclude);
        } else {
            errors_.add(line, "source " + inQuotes(*source) + " not found (looked for " + platform::HostPathText(path) + ")");
        }
    }

    void addTree(Manifest& m, Section& s, const fs::path& folder, const std::string& source, const std::string& target,
                 const std::string& method, bool keep, bool allowOutsideLinks, std::vector<std::string> include,
                 const std::vector<std::string>& exclude) {
        // allowOutsideLinks decides whether links leading outside the folder are followed or
        // reported.
        FolderWalk walk(folder, allowOutsideLinks);
        if (walk.failure) {
            errors_.add(s.lineOf("source"), "cannot list folder " + inQuotes(source) + ": " + walk.failure->message());
            return;
        }
        std::vector<std::string>& all = walk.files;  // relative paths with "/", sorted: the same order on every build
        const auto excluded = [&](const std::string& relative) {
            return std::any_of(exclude.begin(), exclude.end(),
                               [&](const std::string& pattern) { return GlobMatch(pattern, relative); });
        };
        const auto included = [&](const std::string& relative) {
            return !excluded(relative) &&
                   (include.empty() || std::any_of(include.begin(), include.end(), [&](const std::string& pattern) {
                        return GlobMatch(pattern, relative);
                    }));
        };
        // A link that leads to a file outside counts where the file would
        // have been chosen; one that leads nowhere or to a folder may hide
        // any file, so only an exclude pattern that names it passes it over.
        std::sort(walk.links.begin(), walk.links.end(),
                  [](const auto& a, const auto& b) { return a.relative < b.relative; });
        for (const auto& link : walk.links) {
            // A link to a file is reported only if that file would have been chosen. Any other
            // problem link is reported unless an exclude pattern names it, since what it hides
            // cannot be matched.
            if (link.toFile ? !included(link.relative) : excluded(link.relative)) continue;
            errors_.add(s.lineOf("source"), inQuotes(source + "/" + link.relative) + " " + link.problem);
        }
        // Sorting makes the order of files in the setup independent of the order in which the host
        // lists the folder.
        std::sort(all.begin(), all.end());
        const bool allFiles = include.empty();
        // "**" matches every path, so having no include list means every file.
        if (allFiles) include.push_back("**");
        std::vector<bool> used(include.size(), false);
        std::size_t added = 0;
        for (const auto& relative : all) {
            bool chosen = false;
            for (std::size_t i = 0; i < include.size(); ++i)
                if (GlobMatch(include[i], relative)) chosen = used[i] = true;
            for (const auto& pattern : exclude)
                if (GlobMatch(pattern, relative)) chosen = false;
            if (!chosen) continue;
            // The "/" of the walk becomes Windows' '\': relative "en/a.txt" with target
            // "%userdir%\\docs\\" gives "%userdir%\\docs\\en\\a.txt".
            std::string name = relative;
            std::replace(name.begin(), name.end(), '/', '\\');
            addFile(m, {folder / relative, target + name, method, keep, s.lineOf("source")});
            ++added;
        }
        // Unused patterns are reported only when include was given; the added "**" is never
        // reported.
        for (std::size_t i = 0; i < include.size(); ++i)
            if (!used[i] && !allFiles)
                errors_.add(s.lineOf("include"),
                            "include pattern " + inQuotes(include[i]) + " matches no file in " + inQuotes(source));
        // If some include pattern matched nothing, that error already explains the empty result.
        // This message covers the case where excludes removed everything, or where the folder is
        // empty.
        if (added == 0 && (allFiles || std::all_of(used.begin(), used.end(), [](bool u) { return u; })))
            errors_.add(s.lineOf("source"), "folder " + inQuotes(source) + " gives no file to install");
    }

    void addFile(Manifest& m, ManifestFile file) {
        // The method is filled in here, so every file in m.files carries a named method.
        if (file.method.empty()) file.method = m.defaultMethod;
        // Checked here as well as for programs, so licence and folder files get the same target
        // rules.
        if (auto problem = targetProblem(file.target)) {
            errors_.add(file.line, *problem);
            return;
        }
        // Names compare as Windows compares them: "\u00C4.txt" and "\u00E4.txt"
        // are one file there.
        const std::string key = toUpper(file.target);
        // The uninstaller's texts file is written beside it whenever a setup
        // carries texts for it: a file of the same name would be lost.
        const std::string textsTarget = std::string("%userdir%\\") + texts::kUninstallTextsFile;
        // The uninstaller, its install log and its texts file keep these names in the installation
        // folder; a file under any of them would collide.
        for (std::string_view reserved : {kUninstallerTarget, kInstallLogTarget, std::string_view(textsTarget)})
            if (key == toUpper(std::string(reserved))) {
                errors_.add(file.line, "target " + inQuotes(file.target) + " is the uninstaller's own file");
                return;
            }
        // The first file with a target keeps its line, and a later one is refused with that line
        // in the message.
        const auto [at, inserted] = targets_.emplace(key, file.line);
        if (!inserted) {
            errors_.add(file.line, "target " + inQuotes(file.target) + " is also the target of a file named on line " +
                                       std::to_string(at->second));
            return;
        }
        m.files.push_back(std::move(file));
    }

    void checkProgram(const Manifest& m) {
        // Skipped once any error exists, so a file refused earlier does not also bring a "not the
        // target of any file" error.
        if (m.program.empty() || !errors_.empty()) return;
        if (!targets_.contains(toUpper(m.program)))
            errors_.add(programLine_, "'program' " + inQuotes(m.program) + " is not the target of any file");
    }

    void loadShortcut(const toml::table& t, Manifest& m) {
        Section s(t, "[[shortcuts]]", errors_, {"folder", "name", "target", "arguments", "icon", "description"});
        ShortcutEntry entry;
        // With no 'folder', the shortcut goes into the application's own Start-menu folder.
        entry.Folder = s.text("folder", false).value_or(std::string(kUserFolderMarker));
        const auto name = s.text("name", true);
        const auto target = s.text("target", true);
        // The marker itself needs 'start_menu_folder' to mean something. Any other folder is
        // checked as a path below the programs folder.
        if (lowerAscii(entry.Folder) == lowerAscii(std::string(kUserFolderMarker))) {
            if (m.startMenuFolder.empty())
                errors_.add(s.lineOf("folder"), "a shortcut in %USERFOLDER% (the application's Start-menu folder, "
                                                "the default) needs 'start_menu_folder' in [application]");
        } else if (auto problem = folderProblem("'folder'", entry.Folder)) {
            errors_.add(s.lineOf("folder"), *problem);
        }
        if (name)
            if (auto problem = nameProblem("'name'", *name, false)) errors_.add(s.lineOf("name"), *problem);
        if (target && target->empty()) errors_.add(s.lineOf("target"), "'target' is empty");
        // Only targets inside the two placeholder folders get the file-target checks; other
        // targets are taken as written.
        if (target && (startsWith(*target, "%userdir%\\") || startsWith(*target, "%windir%\\")))
            if (auto problem = targetProblem(*target)) errors_.add(s.lineOf("target"), "shortcut " + *problem);
        // Optional keys are read only once both required ones are present.
        if (!name || !target) return;
        entry.LinkName = *name;
        entry.TargetPath = *target;
        entry.Arguments = s.text("arguments", false).value_or("");
        entry.Description = s.text("description", false).value_or("");
        if (auto icon = s.text("icon", false)) {
            // Only the path part of the icon location is checked for emptiness.
            if (shared::IconLocation_Parse(*icon).path.empty())
                errors_.add(s.lineOf("icon"), "'icon' " + inQuotes(*icon) + " names no file");
            else
                entry.Icon = *icon;
        }
        // Two links of one name in one folder are one file on Windows.
        const bool own = lowerAscii(entry.Folder) == lowerAscii(std::string(kUserFolderMarker));
        // The marker is replaced by the real Start-menu folder, so a shortcut written under each
        // form in the same folder still collides.
        const std::string key = toUpper((own ? m.startMenuFolder : entry.Folder) + "\\" + entry.LinkName);
        // The first shortcut keeps its line for the message about a later one.
        if (const auto [at, inserted] = shortcuts_.emplace(key, s.lineOf("name")); !inserted) {
            errors_.add(s.lineOf("name"), "shortcut " + inQuotes(entry.LinkName) +
                                              " is also the name of a shortcut in the same folder on line " +
                                              std::to_string(at->second));
            return;
        }
        m.shortcuts.push_back(std::move(entry));
    }

    void loadRegistry(const toml::table& t, Manifest& m) {
        Section s(t, "[[registry]]", errors_, {"root", "key", "name", "value"});
        RegistryEntry entry;
        // Root names map through ScriptText_RootOfName; an unknown one leaves RootKey as
        // initialized.
        if (auto root = s.text("root", true)) {
            if (auto value = ScriptText_RootOfName(*root))
                entry.RootKey = *value;
            else
                errors_.add(s.lineOf("root"), "unknown root " + inQuotes(*root) +
                                                  " (roots: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                                                  "HKEY_LOCAL_MACHINE, HKEY_USERS)");
        }
        const auto key = s.text("key", true);
        // The key must be relative to the root, so "\\Software\\App" and "" are refused.
        if (key && (key->empty() || key->front() == '\\'))
            errors_.add(s.lineOf("key"), "'key' must name a key below the root, e.g. 'Software\\Maker\\App'");
        // An absent 'name' gives an empty value name.
        entry.ValueName = s.text("name", false).value_or("");
        const auto value = s.text("value", true);
        // The entry is added only when the key, value and root all resolved; each failure has been
        // reported above.
        if (!key || !value || entry.RootKey == 0) return;
        entry.KeyPath = *key;
        entry.ValueData = *value;
        m.registry.push_back(std::move(entry));
    }

    // The manifest's own path, copied into the result.
    fs::path path_;
    fs::path dir_;
    Errors& errors_;
    // Set by loadApplication and added by load after the [[files]] tables.
    std::optional<ManifestFile> licence_;
    // The 'program' key's line, for checkProgram's message.
    int programLine_ = 0;
    std::map<std::string, int> targets_;   // upper-case target (Windows' table) -> line
    std::map<std::string, int> shortcuts_; // upper-case folder\name -> line
};

} // namespace

bool GlobMatch(std::string_view pattern, std::string_view path) {
    const auto patternParts = splitParts(pattern, '/');
    const auto pathParts = splitParts(path, '/');
    // One memo slot per (pattern part, path position) pair, with room for the position just past
    // the last path part.
    std::vector<char> failed((patternParts.size() + 1) * (pathParts.size() + 1), 0);
    return matchParts(patternParts, 0, pathParts, 0, failed);
}

LoadResult Manifest_Parse(std::string_view text, const fs::path& path) {
    LoadResult result;
    Errors errors;
    toml::table root;
    // A TOML syntax error stops loading; only that one error, with its line, is returned.
    try {
        root = toml::parse(text, platform::HostPathText(path));
    } catch (const toml::parse_error& e) {
        errors.add(static_cast<int>(e.source().begin.line), std::string(e.description()));
        result.errors = errors.format(path);
        return result;
    }
    Loader loader(path, errors);
    // The Loader always runs to the end, so every problem in a well-formed file is listed.
    Manifest m = loader.load(root);
    result.errors = errors.format(path);
    // A manifest with any error is not returned, so callers never see a partly checked one.
    if (errors.empty()) result.manifest = std::move(m);
    return result;
}

LoadResult Manifest_Load(const fs::path& path) {
    // The whole file is read at once in binary, so line endings and bytes reach the parser
    // unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A folder is rejected explicitly, since reading one need not fail on every system.
    if (!in || fs::is_directory(path)) {
        LoadResult result;
        result.errors.push_back(platform::HostPathText(path) + ": cannot read the manifest");
        return result;
    }
    // The path is passed on for error messages and for resolving relative sources.
    return Manifest_Parse(text.str(), path);
}

} // namespace manifest
