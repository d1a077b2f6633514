// Authenticode signing of the programs a build makes, by the code signer
// osslsigncode (a separate program, found on PATH or named). The key's
// password never appears on a command line: the signer reads it from the
// file that holds it, or from its stdin when it comes from an environment
// variable; the tool prints it nowhere.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool {

struct SigningSettings {
    // A certificate (PEM or DER) with its private key, or a PKCS#12 file
    // holding both.
    std::string certificate;
    std::string key;
    std::string pkcs12;
    // Where the password of the key or the PKCS#12 file comes from: the name
    // of an environment variable, or a file (its first line); none when the
    // key is not protected.
    std::string passwordVariable;
    std::string passwordFile;
    // An RFC 3161 time-stamping server; none: the signature is not timestamped.
    std::string timestampUrl;

    bool wanted() const { return !certificate.empty() || !key.empty() || !pkcs12.empty(); }
};

// What is wrong with the settings ("the key needs its certificate", a
// password variable that is not set, ...), or nothing.
std::optional<std::string> SigningProblem(const SigningSettings& settings);

// The signer's arguments that sign `in` into `out` (a new file) with SHA-256,
// naming the signed content `description`.
std::vector<std::string> SigningArguments(const SigningSettings& settings, const std::string& in,
                                          const std::string& out, const std::string& description);

// Signs `bytes` with `signer` (a path, or a name looked for on PATH) and
// gives the signed program's bytes. The files the signer works on lie beside
// `besidePath` under unguessable names and are removed in every case.
// Nothing on failure, with the cause (and the signer's own words) in
// `problem`.
std::optional<std::vector<std::uint8_t>> SignProgram(platform::FileSystem& files, const SigningSettings& settings,
                                                     const std::string& signer,
                                                     const std::vector<std::uint8_t>& bytes,
                                                     const std::string& besidePath, const std::string& description,
                                                     std::string& problem);

// The same for a program in a file: `signedPath` is written by the signer
// (the caller removes it). False with the cause in `problem`.
bool SignProgramFile(const SigningSettings& settings, const std::string& signer, const std::string& unsignedPath,
                     const std::string& signedPath, const std::string& description, std::string& problem);

} // namespace tool
