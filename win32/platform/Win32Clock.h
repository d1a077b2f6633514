// Local time of day and pauses through kernel32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32Clock final : public platform::Clock {
public:
    double secondsSinceMidnight() override;
    void sleepMilliseconds(std::uint32_t ms) override;
};

} // namespace win32
