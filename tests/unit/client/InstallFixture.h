// The wizard with a setup program that carries a real pack: the installation
// script first (compressed), then the application's files, stored plain or
// in one of the compression methods.
#pragma once

#include "tool/encode/Encoders.h"
#include "client/pack/PackWriter.h"
#include "shared/installfile/InstallFile.h"
#include "tests/unit/client/WizardFixture.h"

#include <map>

namespace wizardtest {

inline constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
inline constexpr char kTarget[] = "C:\\Program Files\\Demo\\";
inline constexpr char kScriptPath[] = "C:\\SETUP\\Install.dat";
inline constexpr char kFailureMessage[] =
    "The installation was not successful. Please verify there is enough space available on the target drive "
    "and try again !";

inline std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Text-like bytes that every method shrinks, different for each seed.
inline std::vector<std::uint8_t> sample(std::size_t n, unsigned seed) {
    static const char* words[] = {"setup ", "file ", "demo ", "bytes ", "wizard ", "page "};
    std::string s;
    for (std::size_t i = 0; s.size() < n; ++i) s += words[(i * 7 + seed + i / 5) % 6];
    s.resize(n);
    return bytesOf(s);
}

class InstallTest : public WizardTest {
protected:
    shared::InstallScript script;
    // Installed path -> the bytes it must end with.
    std::map<std::string, std::vector<std::uint8_t>> expected;
    // Pack target -> the bytes the pack carries.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> carried;
    std::size_t programPart = 0;
    std::size_t packLength = 0;

    InstallTest() { script.Application = {"", "Demo", "%userdir%\\demo.exe", "Demo Folder"}; }

    // A file of the application in the target directory, stored with
    // `method` ("" for plain), listed in the script.
    void addFile(const std::string& name, const std::string& method, const std::vector<std::uint8_t>& content) {
        std::vector<std::uint8_t> stored = content;
        if (!method.empty()) stored = compression::encode::CompressFile(method, content).value();
        carried.emplace_back("%userdir%\\" + name, stored);
        script.Files.push_back({"", "%userdir%\\" + name, false});
        expected[kTarget + name] = content;
    }

    // The setup program: its program part with the configuration records,
    // then the pack: the script (zlib) unless left out, then the files (or
    // the files, then the script, as packs made before the script came first).
    void buildSetup(bool withScript = true, bool scriptLast = false) {
        pack::PackWriter w;
        const auto writeScript = [&] {
            w.writeFile("%currentdir%\\Install.dat",
                        compression::encode::CompressFile("zlib", InstallFile_Serialize(script)).value());
        };
        if (withScript && !scriptLast) writeScript();
        for (const auto& [target, bytes] : carried) w.writeFile(target, bytes);
        if (withScript && scriptLast) writeScript();
        const std::string program = setupProgramBytes("Demo", "1536");
        std::vector<std::uint8_t> file(program.begin(), program.end());
        file.insert(file.end(), w.bytes().begin(), w.bytes().end());
        programPart = program.size();
        packLength = w.bytes().size();
        m.files.addFile("C:\\SETUP\\setupclient.exe", file);
    }

    // Page 4 with the proposed directory created; what the start-up did is
    // forgotten.
    void readyToInstall() {
        toPage4();
        m.clock.sleeps.clear();
        form.textLog.clear();
    }
    void install() {
        readyToInstall();
        press(GUI4InstallCommand);
    }
    // A complete run of the usual application, ending on page 5.
    void installDemo() {
        addFile("demo.exe", "lz77", sample(3000, 1));
        addFile("readme.txt", "", sample(500, 2));
        buildSetup();
        install();
        ASSERT_EQ(wizard.CurrentPage, 5);
        ASSERT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;
    }

    std::vector<std::string> statusTexts() const {
        std::vector<std::string> texts;
        for (const auto& [id, text] : form.textLog)
            if (id == GUI4ProgressLabel) texts.push_back(text);
        return texts;
    }
    // Every file at or below a folder, in the fake's upper-case spelling.
    std::vector<std::string> filesBelow(const std::string& folder) const {
        const std::string prefix = fakes::MemoryFileSystem::key(folder) + "\\";
        std::vector<std::string> found;
        for (const auto& path : m.files.allPaths())
            if (path.starts_with(prefix) && m.files.isFile(path)) found.push_back(path);
        return found;
    }
    std::int16_t runBarBlocks() { return wizard.progressBar().GFProgressBar_GetDrawnBlockNumber("GUI4ProgressBarPicture"); }
};

} // namespace wizardtest
