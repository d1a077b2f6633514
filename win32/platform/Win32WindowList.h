// The top-level windows of the desktop and the window event queue, through
// user32.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

class Win32WindowList final : public platform::WindowList {
public:
    std::vector<platform::WindowId> topLevelWindows() override;
    std::string windowTitle(platform::WindowId window) override;
    bool postClose(platform::WindowId window) override;
    void processPendingEvents() override;

private:
    unsigned long long lastLook_ = 0; // GetTickCount64 of the last look into the queue
};

} // namespace win32
