// Message boxes of the core, printed to a stream (stderr in setupmaker) as
// "title: text". Nobody can answer them: a question gets No, Retry/Cancel gets
// Cancel, so a routine always takes its safe way out.
#pragma once

#include "shared/platform/Platform.h"

#include <iosfwd>

namespace tool {

class ConsoleMessages final : public platform::MessageBoxes {
public:
    explicit ConsoleMessages(std::ostream& stream) : stream_(stream) {}
    platform::MessageResult show(const std::string& text, platform::MessageButtons buttons, platform::MessageIcon icon,
                                 const std::string& title) override;

private:
    std::ostream& stream_;
};

} // namespace tool
