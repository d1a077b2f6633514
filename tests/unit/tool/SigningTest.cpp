// Signing in setupmaker build: the [signing] table and the options, the
// signer's command line (never the password), and what the build does with
// the signer's result. The signer here is a small script that does what
// the code signer does to a file (the program, then a signature block
// behind it) and records how it was called; the real signer on real
// programs is tested under Wine (tests/wine/pack/signed-setup-test.sh).
#include "client/pack/ConfigRecords.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/Signing.h"
#include "tool/manifest/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// Padding of 3000 and 2000 bytes on each side of the embedded config records gives a program large
// enough to pack and sign.
const std::string kProgram = tooltest::TestProgram("setup program " + std::string(3000, 'p') +
                                                   pack::ConfigRecords_Embedded() + std::string(2000, 'q'));
const std::string kUninstaller = tooltest::TestProgram("uninstaller " + std::string(5000, 'u'));
// The same text the signer script appends in its default mode. Tests find it at the end of signed
// outputs.
const std::string kSignature = "<signature block>";
// Contains spaces, and each test checks that it shows up on no command line and in no output
// stream.
const std::string kPassword = "secret pass word";

const std::string kApp = "[application]\nname = \"App\"\n[[files]]\nsource = \"app.txt\"\ntarget = '%userdir%\\'\n";

// Records its arguments and its stdin, then writes the input with a
// signature block behind it (CUT: the input cut short instead; FAIL: an
// error, as the signer reports a wrong password).
const std::string kSignerScript = R"(#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$@" >>"$here/signer-args.txt"
echo "--" >>"$here/signer-args.txt"
cat >>"$here/signer-stdin.txt"
while [ $# -gt 0 ]; do
    case $1 in -in) in=$2; shift ;; -out) out=$2; shift ;; esac
    shift
done
case $SIGNER_MODE in
    fail) echo "Failed to read PKCS#12 file"; exit 1 ;;
    cut) head -c 100 "$in" >"$out" ;;
    *) cat "$in" >"$out" && printf '<signature block>' >>"$out" ;;
esac
)";

// Each test gets its own folder holding the programs, keys, a password file and the signer script.
struct SigningFixture : tooltest::ToolFolderFixture {
    SigningFixture() : ToolFolderFixture("signing") {}

    // Runs the base SetUp first so the folder exists before anything is written into it. Clearing
    // SIGNER_MODE makes the script sign normally unless a test sets the mode.
    void SetUp() override {
        ToolFolderFixture::SetUp();
        write("program.exe", kProgram);
        write("Uninstall.exe", kUninstaller);
        write("app.txt", "the application");
        write("keys/signer.p12", "pkcs12 bytes");
        write("keys/signer.pem", "certificate");
        write("keys/signer.key", "key");
        write("keys/password.txt", kPassword + "\n");
        write("signer/sign", kSignerScript);
        // Without execute permission the build could not start the script as the signer.
        fs::permissions(dir / "signer/sign", fs::perms::owner_all);
        ::setenv("SIGNING_TEST_PASSWORD", kPassword.c_str(), 1);
        ::unsetenv("SIGNER_MODE");
        // Tests may point this elsewhere before calling build(). The value is read on each call.
        signer = path("signer/sign");
    }

    // Passes the default setup program, uninstaller and signer on every build. The extra options
    // are appended after them. out/ is created because the output is written into it.
    int build(const std::string& manifest, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"build", path(manifest), "-o", path("out/Setup.exe"),
                                         "--setup-program", path("program.exe"), "--uninstaller",
                                         path("Uninstall.exe"), "--signer", signer};
        args.insert(args.end(), extra.begin(), extra.end());
        fs::create_directories(dir / "out");
        return run(args);
    }
    std::string signer;
    // Lists out/ in sorted order, so tests can check that a build leaves exactly Setup.exe and no
    // temporary files.
    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each bad table is parsed on its own, and the first error must name the manifest line where the
// problem is found.
TEST_F(SigningFixture, TheSigningTableIsCheckedWithItsLines) {
    struct Case {
        std::string table;
        std::string error;
    };
    const Case cases[] = {
        {"[signing]\npkcs12 = \"keys/signer.p12\"\npassword = \"x\"\n",
         ":8: the signing password is never written in the manifest"},
        {"[signing]\npkcs12 = \"keys/signer.p12\"\ncertificate = \"keys/signer.pem\"\n",
         ":6: [signing] takes 'pkcs12', or 'certificate' and 'key', not both"},
        {"[signing]\ncertificate = \"keys/signer.pem\"\n", ":6: [signing] needs the certificate's private 'key'"},
        {"[signing]\ntimestamp_url = \"http://ts.example\"\n", ":6: [signing] needs 'pkcs12', or 'certificate'"},
        {"[signing]\npkcs12 = \"keys/none.p12\"\n", ":7: 'pkcs12' file 'keys/none.p12' not found"},
        {"[signing]\npkcs12 = \"keys/signer.p12\"\npassword_env = \"P\"\npassword_file = \"keys/password.txt\"\n",
         ":9: [signing] takes 'password_env' or 'password_file', not both"},
        {"[signing]\npkcs12 = \"keys/signer.p12\"\npasword_env = \"P\"\n", ":8: unknown key 'pasword_env' in [signing]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The manifest path tells the parser where relative file names are resolved from. Here
        // that is the test folder, where keys/signer.p12 exists.
        const auto loaded = manifest::Manifest_Parse(kApp + c.table, dir / "app.toml");
        ASSERT_FALSE(loaded.manifest);
        ASSERT_FALSE(loaded.errors.empty());
        EXPECT_NE(loaded.errors[0].find(c.error), std::string::npos) << loaded.errors[0];
    }
    // Files are found from the manifest's folder.
    write("sub/app.txt", "x");
    // The manifest sits in sub/, so the ../ paths must resolve to dir/keys. fs::equivalent
    // compares the files, not the spelling of the paths.
    const auto loaded = manifest::Manifest_Parse(
        kApp + "[signing]\ncertificate = \"../keys/signer.pem\"\nkey = \"../keys/signer.key\"\n"
               "password_file = \"../keys/password.txt\"\ntimestamp_url = \"http://ts.example\"\n",
        dir / "sub/app.toml");
    ASSERT_TRUE(loaded.manifest) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    const auto& s = loaded.manifest->signing;
    EXPECT_TRUE(fs::equivalent(s.certificate, dir / "keys/signer.pem"));
    EXPECT_TRUE(fs::equivalent(s.key, dir / "keys/signer.key"));
    EXPECT_TRUE(fs::equivalent(s.passwordFile, dir / "keys/password.txt"));
    EXPECT_EQ(s.timestampUrl, "http://ts.example");
}

// Settings are given by position: certificate, key, pkcs12, password variable, password file,
// time-stamp URL, as the expected arguments show. A password from a variable becomes "-readpass -"
// (read from stdin), a password file becomes "-readpass FILE", and no password gives no -readpass
// at all.
TEST(SigningArguments, ThePasswordIsReadFromItsFileOrStdinNeverGivenOnTheCommandLine) {
    ::setenv("SIGNING_ARGS_PASSWORD", "hidden", 1);
    struct Case {
        tool::SigningSettings settings;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"", "", "a.p12", "SIGNING_ARGS_PASSWORD", "", ""},
         {"sign", "-pkcs12", "a.p12", "-readpass", "-", "-n", "App Setup", "-h", "sha256", "-in", "in", "-out", "out"}},
        {{"c.pem", "k.pem", "", "", "pw.txt", "http://ts.example"},
         {"sign", "-certs", "c.pem", "-key", "k.pem", "-readpass", "pw.txt", "-ts", "http://ts.example", "-n",
          "App Setup", "-h", "sha256", "-in", "in", "-out", "out"}},
        {{"c.pem", "k.pem", "", "", "", ""},
         {"sign", "-certs", "c.pem", "-key", "k.pem", "-n", "App Setup", "-h", "sha256", "-in", "in", "-out", "out"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tool::SigningProblem(c.settings), std::nullopt);
        const auto args = tool::SigningArguments(c.settings, "in", "out", "App Setup");
        EXPECT_EQ(args, c.expected);
        // The variable's value "hidden" must appear in no argument.
        EXPECT_EQ(std::find(args.begin(), args.end(), "hidden"), args.end());
    }
    // SigningProblem checks that the named variable is set, and refuses password or time-stamp
    // settings when there is no certificate to sign with.
    EXPECT_EQ(tool::SigningProblem({"", "", "a.p12", "SIGNING_ARGS_UNSET", "", ""}),
              "the environment variable 'SIGNING_ARGS_UNSET' that holds the signing password is not set");
    EXPECT_EQ(tool::SigningProblem({"", "", "", "", "", "http://ts.example"}),
              "a signing password or time-stamping server, but no certificate to sign with");
}

// Builds with a pkcs12 file and a password from the environment. Both the uninstaller and the
// setup program must be signed, and the setup program must be signed last.
TEST_F(SigningFixture, BothProgramsAreSignedAndThePackStillPassesItsCheck) {
    write("app.toml", kApp + "[signing]\npkcs12 = \"keys/signer.p12\"\npassword_env = \"SIGNING_TEST_PASSWORD\"\n");
    ASSERT_EQ(build("app.toml"), tool::kExitOk) << err.str();
    EXPECT_NE(out.str().find("bytes written, signed"), std::string::npos) << out.str();
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"Setup.exe"});
    const std::string setup = read(dir / "out/Setup.exe");
    // Signed last: the signature behind the pack.
    ASSERT_GT(setup.size(), kSignature.size());
    EXPECT_EQ(setup.substr(setup.size() - kSignature.size()), kSignature);
    // The password reached the signer on stdin, twice, and on no command line.
    EXPECT_EQ(read(dir / "signer/signer-stdin.txt"), kPassword + kPassword);
    const std::string args = read(dir / "signer/signer-args.txt");
    EXPECT_EQ(args.find(kPassword), std::string::npos);
    // The -readpass - pair directly after the pkcs12 path shows that the password was taken from
    // stdin.
    EXPECT_NE(args.find("-pkcs12\n" + (dir / "keys/signer.p12").string() + "\n-readpass\n-\n"), std::string::npos)
        << args;
    EXPECT_NE(args.find("-n\nApp Uninstall\n"), std::string::npos);
    EXPECT_NE(args.find("-n\nApp Setup\n"), std::string::npos);
    EXPECT_EQ(out.str().find(kPassword), std::string::npos);
    EXPECT_EQ(err.str().find(kPassword), std::string::npos);

    // The uninstaller in the pack is the signed one.
    ASSERT_EQ(run({"extract", path("out/Setup.exe"), path("x")}), tool::kExitOk) << err.str();
    ASSERT_EQ(run({"decompress", path("x/userdir/Uninstall.exe")}), tool::kExitOk) << err.str();
    // (signed with the application's face already written into it: a
    // signed program's resources are not rewritten)
    const std::string uninstaller = read(dir / "x/userdir/Uninstall.exe");
    ASSERT_GT(uninstaller.size(), kSignature.size());
    EXPECT_EQ(uninstaller.substr(uninstaller.size() - kSignature.size()), kSignature);
    // "App Uninstall" in UTF-16LE: 13 characters of 2 bytes each, so 26 bytes with explicit length
    // because of the NULs.
    EXPECT_NE(uninstaller.find(std::string("A\0p\0p\0 \0U\0n\0i\0n\0s\0t\0a\0l\0l\0", 26)), std::string::npos);
    // The pack must still pass inspect's whole check after the signature block was appended.
    ASSERT_EQ(run({"inspect", path("out/Setup.exe")}), tool::kExitOk);
    EXPECT_NE(out.str().find("checks: whole"), std::string::npos) << out.str();
}

// --sign-pkcs12 replaces the table's certificate and key, while the table's password_file is still
// used. --unsigned then skips the signer altogether.
TEST_F(SigningFixture, OptionsReplaceTheTableAndUnsignedLeavesItOut) {
    write("app.toml", kApp + "[signing]\ncertificate = \"keys/signer.pem\"\nkey = \"keys/signer.key\"\n"
                             "password_file = \"keys/password.txt\"\n");
    ASSERT_EQ(build("app.toml", {"--sign-pkcs12", path("keys/signer.p12"), "--timestamp-url", "http://ts.example"}),
              tool::kExitOk)
        << err.str();
    const std::string args = read(dir / "signer/signer-args.txt");
    EXPECT_EQ(args.find("-certs"), std::string::npos) << args;
    EXPECT_NE(args.find("-pkcs12\n" + path("keys/signer.p12") + "\n-readpass\n" + (dir / "keys/password.txt").string() +
                        "\n-ts\nhttp://ts.example\n"),
              std::string::npos)
        << args;

    // Removing the record first means that any signer run during the unsigned build would recreate
    // it.
    fs::remove(dir / "signer/signer-args.txt");
    ASSERT_EQ(build("app.toml", {"--unsigned"}), tool::kExitOk) << err.str();
    EXPECT_FALSE(fs::exists(dir / "signer/signer-args.txt"));
    EXPECT_EQ(out.str().find("bytes written, signed"), std::string::npos) << out.str();
}

TEST_F(SigningFixture, AFailedSigningIsAnErrorAndLeavesNothingBehind) {
    write("app.toml", kApp);
    struct Case {
        std::string mode;
        std::vector<std::string> options;
        std::string error;
    };
    // "fail" and "cut" make the script fail or cut its output short. "none" points at a signer
    // that does not exist. The cases with an empty mode fail on their settings.
    const Case cases[] = {
        {"fail", {"--sign-pkcs12", path("keys/signer.p12")},
         "the code signer '" + path("signer/sign") + "' failed (exit code 1):\nFailed to read PKCS#12 file"},
        {"cut", {"--sign-pkcs12", path("keys/signer.p12")}, "the signed setup program's pack fails its check"},
        {"none", {"--sign-pkcs12", path("keys/signer.p12")},
         "cannot run the code signer '" + path("signer/none") + "'"},
        {"", {"--sign-pkcs12", path("keys/signer.p12"), "--sign-password-env", "SIGNING_TEST_UNSET"},
         "the environment variable 'SIGNING_TEST_UNSET' that holds the signing password is not set"},
        {"", {"--sign-certificate", path("keys/signer.pem")}, "the signing certificate needs its private key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ::setenv("SIGNER_MODE", c.mode.c_str(), 1);
        // For the "none" case the signer path names a file that was never written.
        signer = path(c.mode == "none" ? "signer/none" : "signer/sign");
        // Written before each build, so the check below can show that a failed build did not
        // replace it.
        write("out/Setup.exe", "the previous build");
        EXPECT_EQ(build("app.toml", c.options), tool::kExitFailure);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing written"), std::string::npos) << err.str();
        EXPECT_EQ(read(dir / "out/Setup.exe"), "the previous build");
        EXPECT_EQ(outputFiles(), std::vector<std::string>{"Setup.exe"});
    }
}

} // namespace
