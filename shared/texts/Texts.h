// Every text the wizard and the uninstaller show, in one table: an id, the
// key a manifest's [texts] table names it by, where it shows, and its
// default. A setup may carry its own words for any of them (client/pack/
// CarriedTexts.h); the programs look every text up here, so the words in
// use are the carried ones where given and the defaults otherwise.
//
// Placeholders. A text names the values put into it as {name}; each text
// has its fixed set (its default's), and a text of the setup's own must
// use exactly that set: the build tool refuses one that drops or adds a
// placeholder. A "{" that starts no placeholder is not allowed either, so
// a text never shows a half-made value.
//
// docs/texts.md lists the keys with their defaults.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texts {

// Which program shows a text.
enum class Shown : std::uint8_t { Setup, Uninstall, Both };

// X(id, key, program, control, default): the table, sorted by key. control
// is the window id of the control that shows the text in its program's form
// (its size bounds the text), 0 for a message box or a title.
#define INSTALLER_TEXTS(X) \
    X(ButtonAbort, "button.abort", Setup, 902, "Abort") \
    X(ButtonAbortTip, "button.abort_tip", Setup, 0, "press to leave Setup without installing") \
    X(ButtonBack, "button.back", Setup, 903, "< Back") \
    X(ButtonFinish, "button.finish", Setup, 904, "Finish") \
    X(ButtonNext, "button.next", Setup, 904, "Next >") \
    X(MessageAbortQuestion, "message.abort_question", Setup, 0, "Are you sure you want to abort the installation ?") \
    X(MessageCreateDirectory, "message.create_directory", Setup, 0, \
      "The directory '{path}' does not exist, do you want Setup to create it ?") \
    X(MessageDesktopShortcutFailed, "message.desktop_shortcut_failed", Setup, 0, "Creating desktop short cut failed !") \
    X(MessageDirectoryExists, "message.directory_exists", Setup, 0, \
      "The directory '{path}' already exists. When installing there files may be overwritten, do you want to " \
      "continue ?") \
    X(MessageEnough, "message.enough", Setup, 0, "Ok, it's enough now !") \
    X(MessageFileInUse, "message.file_in_use", Setup, 0, \
      "The file {path} is in use by another program.\nClose that program and press 'Retry', or press 'Cancel' to " \
      "undo the installation.") \
    X(MessageFolderTooLong, "message.folder_too_long", Setup, 0, \
      "The start menu folder '{path}' cannot be created: its path is longer than the 247 characters Windows " \
      "allows for start menu folders.") \
    X(MessageForbiddenChars, "message.forbidden_chars", Setup, 0, \
      "A directory name must not contain the following chars:\n<|>\"/*?") \
    X(MessageInstallFailed, "message.install_failed", Setup, 0, \
      "The installation was not successful. Please verify there is enough space available on the target drive " \
      "and try again !") \
    X(MessageInstallFailedAccessDenied, "message.install_failed_access_denied", Setup, 0, \
      "The installation was not successful: access to '{path}' was denied. Please choose another target " \
      "directory and try again !") \
    X(MessageInstallFailedInUse, "message.install_failed_in_use", Setup, 0, \
      "The installation was not successful: the file '{path}' is in use by another program. Please close that " \
      "program and try again !") \
    X(MessageInstallFailedPathTooLong, "message.install_failed_path_too_long", Setup, 0, \
      "The installation was not successful: the path '{path}' is too long for the system. Please choose a " \
      "shorter target directory and try again !") \
    X(MessageInstallFileNotFound, "message.install_file_not_found", Both, 0, \
      "internal error in InstallFile_Read(): file '{path}' not found !") \
    X(MessageInstallFileNotValid, "message.install_file_not_valid", Both, 0, \
      "Error: the file '{path}' is no valid InstallFile !") \
    X(MessageInstallFileNotWritten, "message.install_file_not_written", Both, 0, \
      "internal error in InstallFile_Write(): file '{path} not found !") \
    X(MessageInstalledElsewhere, "message.installed_elsewhere", Setup, 0, \
      "{name} is already installed in '{folder}'. Setup updates it there.\nTo install it into another folder, " \
      "uninstall it first.") \
    X(MessageLaunchFailed, "message.launch_failed", Setup, 0, "Error launching file: {path} !") \
    X(MessageLicenceNotAccepted, "message.licence_not_accepted", Setup, 0, \
      "Sorry, you cannot continue the installation if you do not accept the license agreement !\nPlease enable " \
      "the check box or press 'Abort'.") \
    X(MessageLinkTooLong, "message.link_too_long", Setup, 0, \
      "The short cut '{path}' cannot be created: its path, or the path of the file it starts, is longer than the " \
      "259 characters Windows allows for short cuts.") \
    X(MessageNeedsAdministrator, "message.needs_administrator", Setup, 0, \
      "Setup installs {name} for all users of this computer, which needs administrator rights: it cannot create " \
      "folders in '{folder}' or register programs for all users.\nPlease start Setup again as an administrator.") \
    X(MessageNoWorkFolder, "message.no_work_folder", Setup, 0, \
      "Sorry, Setup cannot unpack its files: neither the current directory nor the temporary folder can be used.") \
    X(MessageNotValidDirectory, "message.not_valid_directory", Setup, 0, \
      "Sorry, {path} is not a valid directory !\nPossible errors could be:\n-the drive name is invalid\n-the " \
      "drive is write-protected\n-you have no write access for the drive\nPlease enter an other installation " \
      "directory.") \
    X(MessageOlderVersion, "message.older_version", Setup, 0, \
      "Version {installed} of {name} is installed, newer than version {carried} that this Setup brings. Do you " \
      "want to install the older version over it ?") \
    X(MessageRelocateCopyFailed, "message.relocate_copy_failed", Setup, 0, "Copying failed !") \
    X(MessageRelocateFolderTitle, "message.relocate_folder_title", Setup, 0, "Select Installer target directory:") \
    X(MessageRelocateOverwrite, "message.relocate_overwrite", Setup, 0, \
      "File already exists in the selected directory, overwrite ?") \
    X(MessageRelocateQuestion, "message.relocate_question", Setup, 0, \
      "Sorry, installing from the current directory is not possible as the current directory is write-protected. " \
      "Do you want to copy the Installer to an other directory ?") \
    X(MessageRelocateStartFailed, "message.relocate_start_failed", Setup, 0, \
      "Starting Installer failed, retry copying ?") \
    X(MessageScriptNotFound, "message.script_not_found", Setup, 0, "Error: InstallFile '{path}' not found !") \
    X(MessageSpaceInsufficient, "message.space_insufficient", Setup, 0, \
      "The space on drive \n{drive}\nseems to be insufficient. Continue anyway ?") \
    X(MessageStartMenuChars, "message.start_menu_chars", Setup, 0, \
      "A start menu folder name must not contain the following chars:\n<|>:\"/\\*?") \
    X(MessageStartMenuEmpty, "message.start_menu_empty", Setup, 0, \
      "If you want to create a start folder then you must enter its name !") \
    X(MessageStartMenuFailed, "message.start_menu_failed", Setup, 0, "Error creating start menu folder '{folder}' !") \
    X(MessageTitle, "message.title", Setup, 0, "Setup") \
    X(MessageWrongDriveType, "message.wrong_drive_type", Setup, 0, \
      "Sorry, you can install on a hard disk, floppy or network drive only !") \
    X(Page1Intro, "page1.intro", Setup, 102, "Congratulations for purchasing {name}.") \
    X(Page1Next, "page1.next", Setup, 103, \
      "Press 'Next' to start the installation now. \r\nIf you wish to leave Setup without installing then press " \
      "'Abort'.") \
    X(Page1Welcome, "page1.welcome", Setup, 101, "Welcome!") \
    X(Page2Accept, "page2.accept", Setup, 203, "I accept the license agreement") \
    X(Page2Caption, "page2.caption", Setup, 201, "Please read the license agreement carefully:") \
    X(Page3Browse, "page3.browse", Setup, 304, "Browse...") \
    X(Page3BrowseTitle, "page3.browse_title", Setup, 0, "Select target directory:") \
    X(Page3Caption, "page3.caption", Setup, 302, "Please select installation directory:") \
    X(Page3Text, "page3.text", Setup, 301, \
      "You now have the opportunity to select the folder Setup will use for installing.\r\n\r\nIf you do not " \
      "agree with the default folder then you can enter a new path or press 'Browse' to select an existing " \
      "folder.\r\n\r\nYou generally can leave Setup without installing through pressing 'Abort'.") \
    X(Page4Copying, "page4.copying", Setup, 403, "Copying files, please wait...") \
    X(Page4Decompressing, "page4.decompressing", Setup, 403, "Decompressing, please wait...") \
    X(Page4Error, "page4.error", Setup, 403, "Error during installation !") \
    X(Page4Finished, "page4.finished", Setup, 403, "Finished successfully.") \
    X(Page4Install, "page4.install", Setup, 402, "Install now") \
    X(Page4Registry, "page4.registry", Setup, 403, "Creating registry entries...") \
    X(Page4SpaceAvailable, "page4.space_available", Setup, 406, "Space available: {size}") \
    X(Page4SpaceRequired, "page4.space_required", Setup, 405, "Space required: {size}") \
    X(Page4Text, "page4.text", Setup, 401, \
      "You are now ready to install {name}.\r\n\r\nPress 'Install now' to install or 'Abort' if you wish to leave " \
      "Setup without installing.") \
    X(Page5Desktop, "page5.desktop", Setup, 504, "Create desktop shortcut") \
    X(Page5StartMenu, "page5.start_menu", Setup, 502, "Create Start Menu folder:") \
    X(Page5Text, "page5.text", Setup, 501, \
      "You can make Setup create short cuts to the application being installed.\r\n\r\nThese links allow you to " \
      "start {name} quick and easy.\r\n\r\nNote that you can delete a link even after it has been created, so " \
      "take advantage of this feature !") \
    X(Page6Launch, "page6.launch", Setup, 602, "Launch program file") \
    X(Page6NotInstalled, "page6.not_installed", Setup, 601, \
      "{name} has not been installed completely !\r\n\r\nNothing of it was left on this computer. Please run " \
      "Setup again.") \
    X(Page6Text, "page6.text", Setup, 601, \
      "{name} has been installed successfully !\r\n\r\nYou can make Setup launch the installed program now.") \
    X(Title, "title", Setup, 0, "{name} Installation v{version}") \
    X(UninstallDeleteFailed, "uninstall.delete_failed", Uninstall, 0, \
      "Error deleting file: {path}\nPress 'Cancel' to skip this file.") \
    X(UninstallLogMissing, "uninstall.log_missing", Uninstall, 0, \
      "Sorry, uninstallling is not possible as 'Uninstall.dat' was not found in the current directory. Try to " \
      "reinstall the target application and then start uninstall again.") \
    X(UninstallNotAllRemoved, "uninstall.not_all_removed", Uninstall, 0, \
      "Uninstalling finished, not all files have been removed.") \
    X(UninstallQuestion, "uninstall.question", Uninstall, 0, "Do you really want to remove '{name}' from this computer ?") \
    X(UninstallRemoved, "uninstall.removed", Uninstall, 0, "Application has been removed successfully.") \
    X(UninstallTitle, "uninstall.title", Uninstall, 0, "Uninstall") \
    X(UninstallWait, "uninstall.wait", Uninstall, 101, "Please wait, uninstalling...")

#define INSTALLER_TEXT_ID(id, key, shown, control, text) id,
enum class TextId : std::uint8_t { INSTALLER_TEXTS(INSTALLER_TEXT_ID) Count };
#undef INSTALLER_TEXT_ID

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);

struct TextInfo {
    const char* key; // none for a text the program does not carry (Texts.cpp)
    Shown shown;
    int control;
    const char* text; // the default
};

TextInfo Text_Info(TextId id);
// By key; nothing for an unknown key or one the program does not carry.
std::optional<TextId> Text_Find(std::string_view key);

// The version the title shows when a setup carries none.
inline constexpr char kDefaultVersion[] = "2.2";

// The text in use: the program's own words where set, the default otherwise.
std::string Text(TextId id);
// Sets or resets (nothing) the words in use for one text.
void Text_Set(TextId id, std::optional<std::string> words);
// Whether the program's own words are set for the text.
bool Text_IsSet(TextId id);
// The title of a box the design leaves untitled (it carries the program's
// own title): the words set for `title`, or programTitle when none are.
std::string Text_TitleOr(TextId title, const std::string& programTitle);
// Every text back to its default.
void Text_ResetAll();

// The text in use with its placeholders filled: {name} for each pair's name.
// A placeholder without a value stays as it is.
struct Value {
    const char* name;
    std::string_view value;
};
std::string Say(TextId id, std::initializer_list<Value> values);
// The same for any text (the tool's checks).
std::string Fill(std::string_view text, std::initializer_list<Value> values);

// The placeholder names a text holds, in order of appearance, each once;
// nothing when a "{" starts no placeholder (no closing "}", or a name that
// is not lower-case letters).
std::optional<std::vector<std::string>> Text_Placeholders(std::string_view text);

// The carried form of a text (a pack record's value, a line of the
// uninstaller's texts file): no control characters, so that it survives
// both; a line break (LF, or CR LF) is written "\n" and a backslash "\\".
// Carried texts come back with CR LF line breaks, as edit controls need
// them (message boxes and labels take them too).
std::string Text_Carry(std::string_view text);
// Nothing when a backslash starts no known escape or a control character
// is found.
std::optional<std::string> Text_Uncarry(std::string_view carried);

// The uninstaller's texts file: beside the install log, a line per text,
// "key=carried text", CR LF after each, UTF-8. Written by the build tool
// (the setup installs it like any file, and the uninstaller removes it
// with the rest); read by the uninstaller before it removes anything.
inline constexpr char kUninstallTextsFile[] = "Uninstall.lng";
std::string UninstallTexts_Write(const std::vector<std::pair<TextId, std::string>>& texts);
// Sets every known key of the file's lines (an unknown key, or a line that
// is no "key=text", is passed over: a newer setup may carry more); the
// whole file is refused (nothing set, false) when it is not UTF-8.
bool UninstallTexts_Apply(std::string_view content);

} // namespace texts
