// An extractor on the in-memory machine and form, with a setup program file
// that carries a pack.
#pragma once

#include "client/pack/Extractor.h"
#include "client/pack/PackWriter.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace packtest {

inline std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

inline std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed = 7) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return v;
}

// A program image of `size` bytes whose headers say so (one section up to
// its end), filled with a pattern that holds no start marker.
inline std::vector<std::uint8_t> programImage(std::size_t size) {
    std::vector<std::uint8_t> image = pattern(size, 5);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    };
    std::fill(image.begin(), image.begin() + 0x200, 0);
    image[0] = 'M';
    image[1] = 'Z';
    put(0x3C, 0x40);
    image[0x40] = 'P';
    image[0x41] = 'E';
    image[0x40 + 6] = 1;                                          // one section
    put(0x40 + 24 + 16, static_cast<std::uint32_t>(size) - 0x200); // its raw size
    put(0x40 + 24 + 20, 0x200);                                   // and place
    return image;
}

struct Progress {
    std::string path;
    std::int64_t size, position, length;
    bool operator==(const Progress&) const = default;
};

class RecordingOwner final : public pack::PackOwner, public pack::Msg810Receiver {
public:
    std::vector<Progress> calls;
    pack::Msg810Receiver* progressReceiver() override { return this; }
    void SPackC_ReceiveMsg810Info(const std::string& p, std::int64_t s, std::int64_t pos, std::int64_t len) override {
        calls.push_back({p, s, pos, len});
    }
};

// An owner that offers no progress operation.
class SilentOwner final : public pack::PackOwner {};

struct ExtractorFixture : ::testing::Test {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    std::unique_ptr<pack::SPACKCfrm> x;
    const std::string exe = "C:\\SETUP\\setupclient.exe";
    const std::string target = "C:\\Program Files\\App";
    std::size_t imageSize = 5000;

    void SetUp() override { load(); }

    void load(pack::ExtractorSettings settings = {}) {
        x = std::make_unique<pack::SPACKCfrm>(machine, form, std::move(settings));
        ASSERT_EQ(x->Form_Load(), pack::AfterRun::Continue);
    }

    // The setup program: an image, then the pack.
    void putProgram(const pack::PackWriter& w) {
        std::vector<std::uint8_t> bytes = pattern(imageSize, 1);
        bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
        m.files.addFile(exe, bytes);
    }
    // Position of the first byte after the image (where the pack begins).
    std::int32_t packBase() const { return static_cast<std::int32_t>(imageSize) + 1; }

    pack::AfterRun extract(pack::PackOwner* owner = nullptr, bool overwrite = true) {
        return x->SPackC_ExtractPack(exe, target, overwrite, owner, "", "");
    }

    // Elapsed fake time of a call.
    template <typename F>
    double timed(F&& f) {
        const double before = m.clock.now;
        f();
        double after = m.clock.now;
        if (after < before) after += 86400.0;
        return after - before;
    }
};

} // namespace packtest
