// Modal message boxes through user32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32MessageBoxes final : public platform::MessageBoxes {
public:
    // Boxes given no title of their own carry this one (the program's
    // application title).
    explicit Win32MessageBoxes(std::string defaultTitle) : defaultTitle_(std::move(defaultTitle)) {}

    platform::MessageResult show(const std::string& text, platform::MessageButtons buttons,
                                 platform::MessageIcon icon, const std::string& title) override;

private:
    std::string defaultTitle_;
};

} // namespace win32
