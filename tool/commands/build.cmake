# build: the manifest reader (toml++) and everything a setup program is made of.
find_package(tomlplusplus REQUIRED)
target_sources(tool_commands PRIVATE ${PROJECT_SOURCE_DIR}/tool/manifest/Manifest.cpp
               ${PROJECT_SOURCE_DIR}/tool/resources/PeResources.cpp ${PROJECT_SOURCE_DIR}/tool/resources/ProgramFace.cpp)
target_link_libraries(tool_commands PUBLIC tomlplusplus::tomlplusplus compression compression_encoders pack_core
                      pack_writer installfile)
