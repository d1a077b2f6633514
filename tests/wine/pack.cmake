# The extractor under Wine: real packs appended to real programs.
add_executable(pack_helper WIN32 ${CMAKE_CURRENT_LIST_DIR}/pack/pack_helper.cpp)

wine_gtest(pack_wine_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack/PackWineTest.cpp
    LIBS pack_core pack_writer win32_forms win32_platform)
target_compile_definitions(pack_wine_test PRIVATE
    PACK_HELPER_EXE="$<TARGET_FILE:pack_helper>" SPC_EXE="$<TARGET_FILE:spc>")
add_dependencies(pack_wine_test pack_helper spc)

# spc.exe with a pack built by the native setupmaker (build/native is built
# before build/win).
wine_script_test(spc_setupmaker ${CMAKE_CURRENT_LIST_DIR}/pack/spc-tool-test.sh
    ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker $<TARGET_FILE:spc>)

# The setup program is small enough that its pack is found by a marker search
# from the first byte of Setup.exe.
add_executable(pack_marker ${CMAKE_CURRENT_LIST_DIR}/pack/pack_marker.cpp)
target_link_libraries(pack_marker PRIVATE pack_core pack_writer win32_platform)
wine_script_test(small_program_pack ${CMAKE_CURRENT_LIST_DIR}/pack/small-program-test.sh
    ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker $<TARGET_FILE:setupclient> $<TARGET_FILE:uninstall>
    $<TARGET_FILE:pack_marker>)

# Setup.exe and its uninstaller signed by setupmaker build (osslsigncode).
wine_script_test(signed_setup ${CMAKE_CURRENT_LIST_DIR}/pack/signed-setup-test.sh
    ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker $<TARGET_FILE:setupclient> $<TARGET_FILE:uninstall>)

# setupmaker.exe under Wine makes the same bytes as the native tool.
wine_script_test(windows_tool ${CMAKE_CURRENT_LIST_DIR}/pack/windows-tool-test.sh
    $<TARGET_FILE:setupmaker> ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker ${PROJECT_SOURCE_DIR})

# The application's icon and version information that the build command
# writes into Setup.exe and Uninstall.exe, read back by Windows.
add_executable(versioninfo ${CMAKE_CURRENT_LIST_DIR}/pack/versioninfo.cpp)
target_link_libraries(versioninfo PRIVATE version shell32)
target_link_options(versioninfo PRIVATE -municode)
wine_script_test(program_face ${CMAKE_CURRENT_LIST_DIR}/pack/face-test.sh
    ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker $<TARGET_FILE:setupclient> $<TARGET_FILE:uninstall>
    $<TARGET_FILE:versioninfo> ${PROJECT_SOURCE_DIR}/examples/demo/harbour.ico)
