// The wizard form against in-memory controls, pictures and machine: the
// controls start as the layout designs them, text-box changes fire the
// change event as the window layer does, and the setup program file carries
// the configuration records of an application named Demo.
#pragma once

#include "client/Mfrm.h"
#include "client/MfrmControls.h"
#include "client/MfrmLayout.h"
#include "client/pack/ConfigRecords.h"
#include "tests/fakes/MemoryCanvas.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace wizardtest {

using namespace client::mfrm;

inline constexpr platform::Colour kSceneColour = platform::rgbColour(0, 128, 128);
inline constexpr platform::Colour kComputerColour = platform::rgbColour(200, 200, 180);

inline std::string setupProgramBytes(const std::string& appName, const std::string& size) {
    return "MZ program code " + pack::ConfigRecord_Build(pack::kAppNameRecordText1, appName).value() +
           pack::ConfigRecord_Build(pack::kRequiredSizeRecordText1, size).value() + " more code";
}

class WizardTest : public ::testing::Test {
protected:
    fakes::MemoryForm form;
    fakes::MemoryCanvas canvas;
    fakes::MemoryMachine m;
    platform::Machine rawMachine = m.machine();
    // The folder the wizard unpacks into; the wizard sees the machine
    // through it, as in the program.
    client::WorkFolder work{rawMachine};
    platform::Machine& machine = work.machine();
    compression::RandomGenerator random;
    fakes::MemoryForm extractorForm;
    pack::GFSPackmod packmod{machine, extractorForm};
    compression::Decompressor decompressor{machine, random, nullptr};
    int endCalls = 0;
    // Runs where the real program would end; the test sees the machine as
    // it was left at that moment (the work folder cleared, as the program
    // clears it).
    std::function<void()> onEnd;
    client::Mfrm wizard{form, canvas, machine, random, packmod, decompressor, [this] {
                            ++endCalls;
                            work.clear();
                            if (onEnd) onEnd();
                        }};

    WizardTest() {
        wizard.WorkFiles = &work;
        for (const auto& c : client::MfrmLayout().controls) {
            auto& control = form.control(c.id);
            control.text = c.caption;
            control.visible = c.visible;
            control.checked = c.checked;
        }
        form.control(platform::kFormItself).visible = false;
        form.onTextChanged = [this](platform::ControlId id) { wizard.change(id); };

        canvas.addPicture(SetupPicture, 124, 236);
        canvas.setBackColour(SetupPicture, kSceneColour);
        canvas.addPicture(GUI4ProgressBarPicture, 277, 13, 2);
        canvas.addPicture(SetupCreationPicture, 130, 240);
        canvas.setImage(SetupCreationPicture, 130, 240, std::vector<platform::Colour>(130 * 240, kSceneColour));
        // The computer: an opaque 40 x 30 block in the top left of its 88 x 75 picture.
        canvas.addPicture(SetupComputerPicture, 88, 75);
        canvas.addPicture(SetUpComputerMaskPicture, 88, 75);
        std::vector<platform::Colour> sprite(88 * 75, platform::rgbColour(255, 0, 255));
        std::vector<platform::Colour> mask(88 * 75, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                sprite[y * 88 + x] = kComputerColour;
                mask[y * 88 + x] = 0xFFFFFF;
            }
        canvas.setImage(SetupComputerPicture, 88, 75, sprite);
        canvas.setImage(SetUpComputerMaskPicture, 88, 75, mask);

        m.processes.info = {"C:\\SETUP", "setupclient", "setupclient", ""};
        m.files.addFile("C:\\SETUP\\setupclient.exe", setupProgramBytes("Demo", "1536"));
    }

    void load() { ASSERT_EQ(wizard.Form_Load(), client::Mfrm::LoadOutcome::WizardShown); }
    // A user's click: a hidden or disabled button does not click.
    void press(platform::ControlId button) {
        if (form.isVisible(button) && form.isEnabled(button)) wizard.click(button);
    }
    void next() { press(GUINextCommand); }
    void back() { press(GUIBackCommand); }
    // What the install run does when it is over, successful or not.
    void endInstallRun() {
        wizard.LastPage = 7;
        form.setEnabled(GUINextCommand, true);
    }
    // Page 1 to page 3 with the licence accepted.
    void toPage3() {
        load();
        next();
        form.setChecked(GUI2LicenseCheck, true);
        next();
        ASSERT_EQ(wizard.CurrentPage, 3);
    }
    // On to page 4, creating the proposed directory.
    void toPage4() {
        toPage3();
        m.messages.answers.push_back(platform::MessageResult::Yes);
        next();
        ASSERT_EQ(wizard.CurrentPage, 4);
        m.messages.shown.clear();
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& s : m.messages.shown) texts.push_back(s.text);
        return texts;
    }
};

} // namespace wizardtest
