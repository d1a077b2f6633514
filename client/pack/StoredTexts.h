// The one place that holds the scramble keys and every text that the setup
// program and the extractor keep only in scrambled form: record tags, the
// pack start marker, the extractor's prompt texts, its default access code
// and the placeholder names. The build tool reads the same values from here,
// so packs, scripts and programs always agree.
//
// Everything below except the keys is scrambled text (decode with the key
// named beside it). Plain lengths: tags 14, marker 76, prompt 21, access code
// 19, title 17, directory prompt 24, placeholder names 9/12/13/10/10, Windows
// sub-folder 7.
#pragma once

#include <cstddef>
#include <string>

namespace pack::stored {

// 256 and 118 characters, 0-9 and A-F only (codes below 128, which keeps the
// scrambler reversible).
extern const char* const kSetupKey;
extern const char* const kPackKey;

// Under kSetupKey.
extern const char* const kConfigTag;

// Under kPackKey.
extern const char* const kPackTag;
extern const char* const kPackStartMarker;
extern const char* const kAccessPromptText;
extern const char* const kAccessCodeDefault; // the extractor's default setting
extern const char* const kExtractorTitle;
extern const char* const kDirectoryPromptText;
extern const char* const kWinDirName;
extern const char* const kWinSubDirName;
extern const char* const kExtractorDirName;
extern const char* const kRootDirName;
extern const char* const kTargetDirName;
extern const char* const kWinSubFolder;

// Fills the configuration records up to their fixed length. Its code lies
// outside 32..127, so the scrambler always stores it as itself.
inline constexpr char kRecordFiller = '\xFE';

} // namespace pack::stored
