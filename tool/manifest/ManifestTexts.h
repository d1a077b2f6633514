// The manifest's words for the programs: the [texts] table (a key of the
// texts table, shared/texts/Texts.h, and its words) and the licence page 2
// shows. Read and checked with the rest of the manifest (Manifest.h).
//
//     [texts]
//     "page1.welcome" = "Willkommen!"
//     "message.not_valid_directory" = "{path} ist kein gültiger Ordner."
//
// A text is refused, with its line, when its key is unknown, when it drops
// or adds a placeholder of its default, when it is longer than
// kCarriedTextMaxBytes, and when it does not fit the control that shows it
// (TextFits).
#pragma once

#include "shared/texts/Texts.h"

#include <toml++/toml.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manifest {

using LineErrors = std::vector<std::pair<int, std::string>>;

// The [texts] table of the manifest's root; name and version fill the
// placeholders of the fit check (version empty: the title's default).
LineErrors ManifestTexts_Load(const toml::table& root, const std::string& name, const std::string& version,
                              std::vector<std::pair<texts::TextId, std::string>>& out);

// Whether a text fits the control that shows it, estimated from the
// control's size in the programs' layouts and the average character of its
// font: a label wraps its words onto as many lines as its height holds,
// other controls (buttons, check boxes, a frame's caption, the window's
// title) hold one line. Message boxes size themselves: every text fits.
// Placeholders are filled with the manifest's name and version and with a
// size text of the longest usual form; a path is never in a control.
bool TextFits(texts::TextId id, std::string_view text, const std::string& name, const std::string& version);

// The licence file as page 2 shows it: UTF-8 (a byte-order mark dropped),
// CR LF and lone CR made LF, form feeds dropped; nothing and `problem` set
// ("line L, byte B: ...") when it is not UTF-8, holds another control
// character than a tab, is empty, or is longer than the setup carries.
std::optional<std::string> LicenceText_Read(const std::filesystem::path& path, std::string& problem);
// The same for bytes read already.
std::optional<std::string> LicenceText_Check(std::string_view bytes, std::string& problem);

} // namespace manifest
