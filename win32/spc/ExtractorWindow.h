// The extractor's own small window for Windows: a label (l1), a text box
// (t1) and an "Ok" button (c1), hidden except while the extractor asks for
// its access code or a directory. Clicks on Ok and closing the window are
// handed to the callbacks; the window's messages are run by whoever
// processes pending events (the extractor does so while it waits).
#pragma once

#include "shared/platform/Forms.h"

#include <functional>
#include <string>

namespace spc {

class ExtractorWindow final : public platform::Form {
public:
    ExtractorWindow();
    ~ExtractorWindow() override;
    ExtractorWindow(const ExtractorWindow&) = delete;
    ExtractorWindow& operator=(const ExtractorWindow&) = delete;

    bool created() const { return window_ != nullptr; }

    std::function<void()> onOkClick;
    std::function<void()> onClose;

    void setText(platform::ControlId control, const std::string& text) override;
    std::string text(platform::ControlId control) override;
    void setVisible(platform::ControlId control, bool visible) override;
    bool isVisible(platform::ControlId control) override;
    void setEnabled(platform::ControlId control, bool enabled) override;
    bool isEnabled(platform::ControlId control) override;
    void setChecked(platform::ControlId, bool) override {}
    bool isChecked(platform::ControlId) override { return false; }
    void setMaskCharacter(platform::ControlId control, char mask) override;
    void repaint(platform::ControlId control) override;

    // Window procedure entry (internal).
    long long handleMessage(unsigned message, unsigned long long wParam, long long lParam);

private:
    void* handle(platform::ControlId control) const;

    void* window_ = nullptr;
    void* label_ = nullptr;
    void* edit_ = nullptr;
    void* button_ = nullptr;
};

} // namespace spc
