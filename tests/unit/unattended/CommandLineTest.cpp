#include "shared/unattended/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using shared::CommandLine_Parse;

struct Case {
    const char* name;
    const char* arguments;
    bool acceptsTargetDir;
    bool silent;
    const char* logPath;    // nullptr: none
    const char* targetDir;  // nullptr: none
    const char* error;      // "": valid
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ReadsTheSwitches) {
    const Case& c = GetParam();
    const shared::CommandLine line = CommandLine_Parse(c.arguments, c.acceptsTargetDir);
    EXPECT_EQ(line.silent, c.silent);
    EXPECT_EQ(line.logPath, c.logPath ? std::optional<std::string>(c.logPath) : std::nullopt);
    EXPECT_EQ(line.targetDir, c.targetDir ? std::optional<std::string>(c.targetDir) : std::nullopt);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.valid(), std::string(c.error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        Case{"no_arguments", "", true, false, nullptr, nullptr, ""},
        Case{"only_blanks", " \t ", true, false, nullptr, nullptr, ""},
        Case{"silent_alone", "/S", true, true, nullptr, nullptr, ""},
        Case{"silent_lower_case", "/s", true, true, nullptr, nullptr, ""},
        Case{"target_with_blanks_unquoted", "/S /D=C:\\Some Dir\\App", true, true, nullptr, "C:\\Some Dir\\App", ""},
        Case{"target_quoted", "/S /D=\"C:\\Some Dir\\App\"", true, true, nullptr, "C:\\Some Dir\\App", ""},
        Case{"target_trailing_blanks_dropped", "/D=C:\\App  ", true, false, nullptr, "C:\\App", ""},
        Case{"target_lower_case_switch", "/s /d=C:\\App", true, true, nullptr, "C:\\App", ""},
        // Everything after /D= is the folder, switches included.
        Case{"target_not_last_swallows_the_rest", "/D=C:\\App /S", true, false, nullptr, "C:\\App /S", ""},
        Case{"log_plain", "/LOG=C:\\log.txt /S", true, true, "C:\\log.txt", nullptr, ""},
        Case{"log_quoted_with_blanks", "/S /LOG=\"C:\\My Logs\\setup log.txt\"", true, true,
             "C:\\My Logs\\setup log.txt", nullptr, ""},
        Case{"log_mixed_case", "/Log=C:\\log.txt", true, false, "C:\\log.txt", nullptr, ""},
        Case{"all_three", "/S /LOG=C:\\log.txt /D=C:\\Some Dir\\App", true, true, "C:\\log.txt",
             "C:\\Some Dir\\App", ""},
        Case{"tab_between_switches", "/S\t/LOG=a.txt", true, true, "a.txt", nullptr, ""},
        Case{"unknown_switch", "/S /X", true, true, nullptr, nullptr, "unknown switch /X"},
        Case{"bare_word", "install", true, false, nullptr, nullptr, "unknown switch install"},
        Case{"silent_with_value", "/S=1", true, false, nullptr, nullptr, "unknown switch /S=1"},
        Case{"switch_glued_to_another", "/S/D=C:\\App", true, false, nullptr, nullptr, "unknown switch /S/D=C:\\App"},
        Case{"empty_target", "/S /D=", true, true, nullptr, nullptr, "/D= needs a folder"},
        Case{"empty_quoted_target", "/S /D=\"\"", true, true, nullptr, nullptr, "/D= needs a folder"},
        Case{"empty_log", "/LOG= /S", true, false, nullptr, nullptr, "/LOG= needs a file name"},
        Case{"empty_quoted_log", "/LOG=\"\"", true, false, nullptr, nullptr, "/LOG= needs a file name"},
        Case{"log_without_closing_quote", "/S /LOG=\"C:\\log.txt", true, true, nullptr, nullptr,
             "/LOG= has no closing quote"},
        Case{"log_text_after_quote", "/LOG=\"a\"b", true, false, nullptr, nullptr,
             "/LOG= has text after its closing quote"},
        // A switch quoted whole, as list-based callers pass an argument with
        // blanks: its value ends at the closing quote.
        Case{"whole_target_quoted", "/S \"/D=C:\\My Apps\\X\"", true, true, nullptr, "C:\\My Apps\\X", ""},
        Case{"whole_target_quoted_not_last", "\"/D=C:\\My Apps\\X\" /S", true, true, nullptr, "C:\\My Apps\\X", ""},
        Case{"whole_target_quoted_lower_case", "/S \"/d=C:\\My Apps\"", true, true, nullptr, "C:\\My Apps", ""},
        Case{"whole_log_quoted", "\"/LOG=C:\\My Logs\\x.txt\" /S", true, true, "C:\\My Logs\\x.txt", nullptr, ""},
        Case{"whole_log_and_target_quoted", "/S \"/LOG=C:\\My Logs\\x.txt\" \"/D=C:\\My Apps\\X\"", true, true,
             "C:\\My Logs\\x.txt", "C:\\My Apps\\X", ""},
        Case{"whole_silent_quoted", "\"/S\"", true, true, nullptr, nullptr, ""},
        // A trailing backslash before the closing quote comes doubled from
        // such callers: the pair is one backslash.
        Case{"whole_target_trailing_backslash", "/S \"/D=C:\\My Apps\\X\\\\\"", true, true, nullptr,
             "C:\\My Apps\\X\\", ""},
        Case{"whole_target_no_blanks", "/S \"/D=C:\\App\"", true, true, nullptr, "C:\\App", ""},
        Case{"whole_target_empty", "/S \"/D=\"", true, true, nullptr, nullptr, "/D= needs a folder"},
        Case{"whole_log_empty", "\"/LOG=\" /S", true, false, nullptr, nullptr, "/LOG= needs a file name"},
        Case{"whole_quote_not_closed", "/S \"/D=C:\\My Apps", true, true, nullptr, nullptr,
             "\"/D=C:\\My Apps has no closing quote"},
        Case{"whole_unknown_switch", "/S \"/X=a b\"", true, true, nullptr, nullptr, "unknown switch \"/X=a b\""},
        Case{"whole_silent_with_value", "\"/S=1\"", true, false, nullptr, nullptr, "unknown switch \"/S=1\""},
        Case{"whole_target_for_the_uninstaller", "/S \"/D=C:\\My Apps\"", false, true, nullptr, nullptr,
             "unknown switch \"/D=C:\\My Apps\""},
        // The uninstaller has no target folder.
        Case{"uninstaller_silent_and_log", "/S /LOG=C:\\u.txt", false, true, "C:\\u.txt", nullptr, ""},
        Case{"uninstaller_refuses_target", "/S /D=C:\\App", false, true, nullptr, nullptr,
             "unknown switch /D=C:\\App"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
