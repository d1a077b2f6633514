// The readable text form of an InstallFile, one record per line:
//
//   application TEXT TEXT TEXT TEXT   CarriedPath ApplicationName ProgramPath StartMenuFolder
//   file TEXT TEXT keep|remove        CarriedPath FilePath KeepOnUninstall
//   registry ROOT TEXT TEXT TEXT      RootKey KeyPath ValueName ValueData
//   shortcut TEXT TEXT TEXT           Folder LinkName TargetPath
//
// TEXT is written in double quotes. The bytes 0x20..0x7E stand for themselves,
// except '"' and '\', written \" and \\; every other byte is \xHH with two
// upper-case hex digits (e.g. a tab \x09, an ANSI e-acute \xE9).
// ROOT is HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or
// HKEY_USERS, any other value 0x followed by eight upper-case hex digits.
//
// The form is canonical: exactly one application line first, then the file,
// registry and shortcut lines in that order (the order InstallFile_Write
// stores), fields separated by one space, every line ended by LF, nothing
// else. The parser accepts only that form, so text -> file -> text gives the
// same text, byte for byte.
#pragma once

#include "shared/installfile/InstallScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string ScriptText_Format(const shared::InstallScript& script);

// Fills `script` from `text`; on failure returns false with `error` naming the
// line ("line 3: ...").
bool ScriptText_Parse(std::string_view text, shared::InstallScript& script, std::string& error);

// The handle value of a registry root named HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS; nothing for other texts.
std::optional<std::int32_t> ScriptText_RootOfName(std::string_view name);
