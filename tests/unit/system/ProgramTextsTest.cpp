// The texts table as a program we ship is built with it (INSTALLER_TEXTS_OF
// names the program): its own texts and those of both programs, found by
// key and shown with their defaults; the other program's texts are not
// there, and words the program is given for them are passed over.
#include "shared/texts/Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using texts::Shown;
using texts::TextId;

constexpr Shown kProgram = Shown::INSTALLER_TEXTS_OF;

bool carried(Shown shown) { return shown == Shown::Both || shown == kProgram; }

struct ProgramTextsTest : ::testing::Test {
    void TearDown() override { texts::Text_ResetAll(); }
};

TEST_F(ProgramTextsTest, OnlyTheProgramsOwnTextsAreCarried) {
    std::size_t own = 0;
    for (std::size_t i = 0; i < texts::kTextCount; ++i) {
        const auto id = static_cast<TextId>(i);
        const texts::TextInfo& info = texts::Text_Info(id);
        SCOPED_TRACE(i);
        if (carried(info.shown)) {
            ++own;
            ASSERT_NE(info.key, nullptr);
            EXPECT_EQ(texts::Text_Find(info.key), id) << info.key;
            EXPECT_FALSE(texts::Text(id).empty()) << info.key;
            EXPECT_EQ(texts::Text(id), info.text);
        } else {
            EXPECT_EQ(info.key, nullptr);
            EXPECT_EQ(texts::Text(id), "");
        }
    }
    EXPECT_GT(own, 0u);
    EXPECT_LT(own, texts::kTextCount);

    // Keys of each kind, as the build tool writes them.
    const struct {
        const char* key;
        TextId id;
    } keys[] = {
        {"page1.welcome", TextId::Page1Welcome},
        {"message.title", TextId::MessageTitle},
        {"uninstall.title", TextId::UninstallTitle},
        {"uninstall.question", TextId::UninstallQuestion},
        {"message.install_file_not_found", TextId::MessageInstallFileNotFound},
    };
    for (const auto& k : keys) {
        const bool isOwn = carried(texts::Text_Info(k.id).shown);
        EXPECT_EQ(texts::Text_Find(k.key), isOwn ? std::optional<TextId>(k.id) : std::nullopt) << k.key;
    }
    for (const char* unknown : {"", "page1", "Uninstall.title", "zzz"}) EXPECT_FALSE(texts::Text_Find(unknown)) << unknown;
}

TEST_F(ProgramTextsTest, WordsForTheOtherProgramsTextsArePassedOver) {
    ASSERT_TRUE(texts::UninstallTexts_Apply("page1.welcome=Willkommen!\r\n"
                                            "uninstall.title=Entfernen\r\n"
                                            "message.install_file_not_found=Datei '{path}' fehlt!\r\n"));
    for (const TextId id : {TextId::Page1Welcome, TextId::UninstallTitle, TextId::MessageInstallFileNotFound}) {
        SCOPED_TRACE(static_cast<int>(id));
        EXPECT_EQ(texts::Text_IsSet(id), carried(texts::Text_Info(id).shown));
    }
    EXPECT_EQ(texts::Text(TextId::UninstallTitle), kProgram == Shown::Uninstall ? "Entfernen" : "");
    EXPECT_EQ(texts::Text(TextId::Page1Welcome), kProgram == Shown::Setup ? "Willkommen!" : "");
    EXPECT_EQ(texts::Say(TextId::MessageInstallFileNotFound, {{"path", "a.dat"}}), "Datei 'a.dat' fehlt!");

    // Words set and reset again: the default comes back.
    texts::Text_Set(TextId::MessageInstallFileNotFound, std::nullopt);
    EXPECT_FALSE(texts::Text_IsSet(TextId::MessageInstallFileNotFound));
    EXPECT_EQ(texts::Say(TextId::MessageInstallFileNotFound, {{"path", "a.dat"}}),
              "internal error in InstallFile_Read(): file 'a.dat' not found !");
}

} // namespace
