// The setup program's own icon (tool/resources/images/setup.ico), for a
// manifest that names none. The programs do not carry it themselves: the
// setup program's size is kept for its code.
#pragma once

#include <cstdint>
#include <span>

namespace resources {

std::span<const std::uint8_t> DefaultSetupIcon();

} // namespace resources
