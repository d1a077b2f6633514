# build: the manifest reader (toml++) and everything a setup program is made of.
if(NOT WIN32)  # setupmaker.exe: header only (tool/CMakeLists.txt)
    find_package(tomlplusplus REQUIRED)
    target_link_libraries(tool_commands PUBLIC tomlplusplus::tomlplusplus)
endif()
target_sources(tool_commands PRIVATE ${PROJECT_SOURCE_DIR}/tool/manifest/Manifest.cpp
                                     ${PROJECT_SOURCE_DIR}/tool/manifest/ManifestTexts.cpp)
target_link_libraries(tool_commands PUBLIC compression compression_encoders pack_core
                      pack_writer installfile
                      client_wizard_parts uninstaller_core)
