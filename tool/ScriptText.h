// The readable text form of an InstallFile, one record per line:
//
//   application TEXT TEXT TEXT TEXT   CarriedPath ApplicationName ProgramPath StartMenuFolder
//   file TEXT TEXT keep|remove        CarriedPath FilePath KeepOnUninstall
//   registry ROOT TEXT TEXT TEXT      RootKey KeyPath ValueName ValueData
//   shortcut TEXT TEXT TEXT           Folder LinkName TargetPath
//
// TEXT is written in double quotes, in UTF-8. Characters stand for
// themselves, except '"' and '\', written \" and \\, and the control
// characters (U+0000..U+001F, U+007F, U+0080..U+009F), written as their
// UTF-8 bytes \xHH with two upper-case hex digits (a tab \x09, U+0085
// \xC2\x85). A text that is not UTF-8 is refused.
//
// A file without the UTF-8 mark (written before texts became UTF-8) holds its
// texts in code page 1252; its text form starts with the line
//
//   code-page 1252
//
// and the texts are shown in UTF-8 all the same. From such a text the file is
// written again in that form, without the mark: each character must have a
// byte in code page 1252.
//
// ROOT is HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or
// HKEY_USERS, any other value 0x followed by eight upper-case hex digits.
//
// The form is canonical: the code page line when there is one, then exactly
// one application line, then the file, registry and shortcut lines in that
// order (the order InstallFile_Write stores), fields separated by one space,
// every line ended by LF, nothing else. The parser accepts only that form, so text -> file -> text gives the
// same text, byte for byte.
#pragma once

#include "shared/base/TextEncoding.h"
#include "shared/installfile/InstallScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string ScriptText_Format(const shared::InstallScript& script,
                              shared::TextForm form = shared::TextForm::Utf8);

// Fills `script` (texts in UTF-8) and `form` from `text`; on failure returns
// false with `error` naming the line ("line 3: ...").
bool ScriptText_Parse(std::string_view text, shared::InstallScript& script, shared::TextForm& form,
                      std::string& error);

// The handle value of a registry root named HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS; nothing for other texts.
std::optional<std::int32_t> ScriptText_RootOfName(std::string_view name);
