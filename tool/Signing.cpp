/*
 * Checks signing settings, turns them into the signer's command line and runs the signer as a
 * child process. SignProgram writes the bytes to a staged file beside `besidePath`, passes it to
 * SignProgramFile and reads the signed file back; StagedFiles deletes both staged files on every
 * return path. SigningArguments uses the certificate and key without checking them whenever no
 * PKCS#12 file is given, so callers run SigningProblem on the settings first.
 */
#include "tool/Signing.h"

#include "tool/ChildProcess.h"
#include "tool/FileBytes.h"

#include <cstdlib>

namespace tool {

std::optional<std::string> SigningProblem(const SigningSettings& s) {
    if (!s.pkcs12.empty() && (!s.certificate.empty() || !s.key.empty()))
        return "sign with a PKCS#12 file or with a certificate and its key, not both";
    // Without PKCS#12, exactly one of certificate and key is an error: a certificate alone reports
    // the missing key.
    if (s.pkcs12.empty() && s.certificate.empty() != s.key.empty())
        return s.key.empty() ? "the signing certificate needs its private key" : "the signing key needs its certificate";
    if (!s.wanted() && (!s.passwordVariable.empty() || !s.passwordFile.empty() || !s.timestampUrl.empty()))
        return "a signing password or time-stamping server, but no certificate to sign with";
    if (!s.passwordVariable.empty() && !s.passwordFile.empty())
        return "the signing password comes from an environment variable or from a file, not both";
    // Only an unset variable is refused; a variable set to an empty value passes.
    if (!s.passwordVariable.empty() && !std::getenv(s.passwordVariable.c_str()))
        return "the environment variable '" + s.passwordVariable + "' that holds the signing password is not set";
    return std::nullopt;
}

std::vector<std::string> SigningArguments(const SigningSettings& s, const std::string& in, const std::string& out,
                                          const std::string& description) {
    std::vector<std::string> args = {"sign"};
    if (!s.pkcs12.empty()) {
        args.insert(args.end(), {"-pkcs12", s.pkcs12});
    } else {
        args.insert(args.end(), {"-certs", s.certificate, "-key", s.key});
    }
    if (!s.passwordFile.empty()) args.insert(args.end(), {"-readpass", s.passwordFile});
    // "-" makes the signer read the password from stdin, which SignProgramFile fills with the
    // variable's value.
    if (!s.passwordVariable.empty()) args.insert(args.end(), {"-readpass", "-"});
    if (!s.timestampUrl.empty()) args.insert(args.end(), {"-ts", s.timestampUrl});
    if (!description.empty()) args.insert(args.end(), {"-n", description});
    // The input and output come last, after every optional argument.
    args.insert(args.end(), {"-h", "sha256", "-in", in, "-out", out});
    return args;
}

namespace {

// The signer's two files, removed whatever happens.
struct StagedFiles {
    platform::FileSystem& files;
    std::string unsignedPath, signedPath;
    // Each path is filled only once its file may exist, so an empty path deletes nothing; the
    // signed file is deleted only if the signer actually wrote it.
    ~StagedFiles() {
        if (!unsignedPath.empty()) files.deleteFile(unsignedPath);
        if (!signedPath.empty() && files.attributes(signedPath)) files.deleteFile(signedPath);
    }
};

// Drops trailing CR/LF, then keeps only the last 2000 characters: 2500 characters of output become
// "..." followed by the final 2000.
std::string lastLines(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    constexpr std::size_t kShown = 2000;
    if (text.size() > kShown) text = "..." + text.substr(text.size() - kShown);
    return text;
}

} // namespace

std::optional<std::vector<std::uint8_t>> SignProgram(platform::FileSystem& files, const SigningSettings& settings,
                                                     const std::string& signer,
                                                     const std::vector<std::uint8_t>& bytes,
                                                     const std::string& besidePath, const std::string& description,
                                                     std::string& problem) {
    StagedFiles staged{files, {}, {}};
    const std::string base = besidePath + "." + UnguessableDigits();
    {
        auto out = files.createNew(base + ".unsigned");
        if (!out) {
            problem = "cannot write '" + base + ".unsigned' for the signer";
            return std::nullopt;
        }
        // Recorded only after the file is created, so a failed createNew leaves any existing file
        // of that name in place.
        staged.unsignedPath = base + ".unsigned";
        if (!out->write(bytes) || !out->close()) {
            problem = "cannot write '" + staged.unsignedPath + "' for the signer";
            return std::nullopt;
        }
    }
    // Recorded before the signer runs, so a partial output from a failed run is still removed.
    staged.signedPath = base + ".signed";
    if (!SignProgramFile(settings, signer, staged.unsignedPath, staged.signedPath, description, problem))
        return std::nullopt;
    auto signedBytes = ReadFileBytes(files, staged.signedPath);
    // Covers a signer that exits with code 0 but leaves no readable output file.
    if (!signedBytes) problem = "the code signer '" + signer + "' wrote no signed program";
    return signedBytes;
}

bool SignProgramFile(const SigningSettings& settings, const std::string& signer, const std::string& unsignedPath,
                     const std::string& signedPath, const std::string& description, std::string& problem) {
    std::string input;
    if (!settings.passwordVariable.empty()) {
        const char* password = std::getenv(settings.passwordVariable.c_str());
        // A variable unset by now gives empty stdin instead of a null pointer.
        input = password ? password : "";
    }
    const ChildResult run = RunChild(signer, SigningArguments(settings, unsignedPath, signedPath, description), input);
    if (!run.started) {
        problem = "cannot run the code signer '" + signer + "' (" + run.problem +
                  "; install osslsigncode, or name it with --signer)";
        return false;
    }
    if (run.exitCode != 0) {
        problem = "the code signer '" + signer + "' failed (exit code " + std::to_string(run.exitCode) + ")";
        // The signer's output, trimmed by lastLines, follows after a colon and a newline, and only
        // when there is any.
        if (const auto said = lastLines(run.output); !said.empty()) problem += ":\n" + said;
        return false;
    }
    return true;
}

} // namespace tool
