# build: the manifest reader (toml++) and everything a setup program is made of.
if(NOT WIN32)  # setupmaker.exe: header only (tool/CMakeLists.txt)
    find_package(tomlplusplus REQUIRED)
    target_link_libraries(tool_commands PUBLIC tomlplusplus::tomlplusplus)
endif()
target_sources(tool_commands PRIVATE ${PROJECT_SOURCE_DIR}/tool/manifest/Manifest.cpp
                                     ${PROJECT_SOURCE_DIR}/tool/manifest/ManifestTexts.cpp
                                     ${PROJECT_SOURCE_DIR}/tool/resources/PeResources.cpp
                                     ${PROJECT_SOURCE_DIR}/tool/resources/ProgramFace.cpp)
target_link_libraries(tool_commands PUBLIC compression compression_encoders pack_core
                      pack_writer installfile
                      client_wizard_parts uninstaller_core)

# The setup program's default icon, carried by the tool itself so that it
# needs no file beside it wherever it is installed.
set(setup_icon ${PROJECT_SOURCE_DIR}/tool/resources/images/setup.ico)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${setup_icon})
file(READ ${setup_icon} setup_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," setup_icon_bytes "${setup_icon_hex}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/DefaultSetupIcon.cpp CONTENT [[
#include "tool/resources/DefaultSetupIcon.h"

namespace resources {
namespace {
const std::uint8_t kIcon[] = {@setup_icon_bytes@};
}
std::span<const std::uint8_t> DefaultSetupIcon() { return kIcon; }
} // namespace resources
]] @ONLY)
target_sources(tool_commands PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/DefaultSetupIcon.cpp)
