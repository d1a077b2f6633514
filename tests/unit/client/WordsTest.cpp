// The wizard in the application's own words: the texts, licence and version
// its setup file carries, loaded before the window is made, as the program
// does; a setup file without them keeps the long-standing words.
#include "client/LicenseText.h"
#include "client/MfrmMessages.h"
#include "client/SetupFileCheck.h"
#include "client/pack/CarriedTexts.h"
#include "client/pack/PackWriter.h"
#include "tests/unit/client/WizardFixture.h"

namespace wizardtest {
namespace {

using texts::TextId;

struct WordsTest : WizardTest {
    ~WordsTest() override {
        texts::Text_ResetAll();
        pack::CarriedTexts_Apply({});
    }
    // The setup file with a pack that carries `carried`; the words loaded and
    // the window's controls made with them.
    void carry(const pack::CarriedTexts& carried) {
        pack::PackWriter w(pack::PackChecks::Crc32c);
        pack::CarriedTexts_Write(w, carried);
        w.writeFile("%userdir%\\a.txt", {'a'});
        const auto pack = w.sealed();
        m.files.addFile("C:\\SETUP\\setupclient.exe",
                        setupProgramBytes("Demo", "1536") + std::string(pack.begin(), pack.end()));
        client::Setup_LoadCarriedTexts(rawMachine);
        for (const auto& c : client::MfrmLayout().controls) form.control(c.id).text = c.caption;
    }
};

TEST_F(WordsTest, TheWizardSpeaksTheSetupsWords) {
    pack::CarriedTexts carried;
    carried.version = "4.0.1";
    carried.licence = "Lizenzvertrag\nZweiter Absatz\n";
    carried.texts = {{TextId::Title, "Installation von {name} {version}"},
                     {TextId::Page1Welcome, "Willkommen!"},
                     {TextId::Page1Intro, "Danke f\u00fcr {name}."},
                     {TextId::Page2Accept, "Ich stimme zu"},
                     {TextId::ButtonNext, "Weiter >"},
                     {TextId::ButtonFinish, "Fertig"},
                     {TextId::MessageLicenceNotAccepted, "Bitte stimmen Sie zu."},
                     {TextId::MessageTitle, "Einrichtung"},
                     {TextId::Page3Text, "Ordner f\u00fcr die Installation:"}};
    carry(carried);
    load();
    EXPECT_EQ(form.text(platform::kFormItself), "Installation von Demo 4.0.1");
    EXPECT_EQ(form.text(GUI1WelcomeLabel), "Willkommen!");
    EXPECT_EQ(form.text(GUI1IntroLabel), "Danke f\u00fcr Demo.");
    // A text the setup does not carry keeps its default.
    EXPECT_EQ(form.text(GUI1NextLabel), texts::Text_Info(TextId::Page1Next).text);
    EXPECT_EQ(form.text(GUI2LicenseText), "Lizenzvertrag\r\nZweiter Absatz\r\n");
    EXPECT_EQ(form.text(GUI2LicenseCheck), "Ich stimme zu");
    EXPECT_EQ(form.text(GUINextCommand), "Weiter >");

    next();
    next(); // the licence not accepted
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_EQ(m.messages.shown[0].text, "Bitte stimmen Sie zu.");
    EXPECT_EQ(m.messages.shown[0].title, "Einrichtung");
    form.setChecked(GUI2LicenseCheck, true);
    next();
    EXPECT_EQ(form.text(GUI3Label), "Ordner f\u00fcr die Installation:");
}

TEST_F(WordsTest, ASetupWithoutWordsKeepsTheLongStandingOnes) {
    carry({});
    load();
    EXPECT_EQ(form.text(platform::kFormItself), "Demo Installation v2.2");
    EXPECT_EQ(form.text(GUI1WelcomeLabel), "Welcome!");
    EXPECT_EQ(form.text(GUI2LicenseText), client::kLicenseAgreement);
    EXPECT_EQ(form.text(GUINextCommand), "Next >");
    EXPECT_EQ(form.text(GUIAbortCommand), "Abort");
}

} // namespace
} // namespace wizardtest
