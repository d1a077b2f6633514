// The setup client's one pseudo-random generator and the temporary file
// names drawn from it.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <memory>
#include <string>

namespace compression {

// A 24-bit linear congruential generator. It is never seeded from the clock:
// every run of the program draws the same sequence. The program owns exactly
// one and hands it to everything that draws numbers (temporary names, the
// welcome animation).
class RandomGenerator {
public:
    static constexpr std::uint32_t kInitialState = 0x50000;

    // The next number r with 0 <= r < 1.
    float next();

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = kInitialState;
};

// Formats r x 100,000,000 (single precision, rounded) with at least eight
// digits, zero-padded: the name part of a temporary file.
std::string TempFileDigits(float r);

// A path in `directory` (a "\" is added when missing) of the form eight
// digits + ".tmp" for which no file exists yet; after 32,767 candidates
// that all exist, the last candidate.
std::string MakeTempFileName(platform::FileSystem& files, RandomGenerator& random,
                             std::string directory);

struct TempFile {
    std::string path;
    std::unique_ptr<platform::OutputFile> file; // null when none could be created
};

// Creates a new, empty temporary file of the same name form in `directory`.
// The file is created, never opened: a name that exists (a file, a link
// planted there) is passed over for the next one, so nothing that lies at a
// guessed name is ever followed or truncated. No file after 32,767 names,
// or as soon as creating fails for another reason (a read-only directory).
TempFile CreateTempFile(platform::FileSystem& files, RandomGenerator& random, std::string directory);

} // namespace compression
