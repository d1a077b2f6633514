# The uninstaller end to end: an installed application made by hand in a
# fresh prefix, then Uninstall.exe driven by guidriver (wizard-e2e.cmake).

add_executable(make_shell_link ${CMAKE_CURRENT_LIST_DIR}/uninstall/make_shell_link.cpp)
target_link_libraries(make_shell_link PRIVATE system win32_platform)
target_include_directories(make_shell_link PRIVATE ${PROJECT_SOURCE_DIR})

# The install log is written by the native build tool (scripts/build.sh
# builds build/native before build/win).
wine_script_test(uninstall_e2e ${CMAKE_CURRENT_LIST_DIR}/gui/uninstall.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:uninstall> ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker
    $<TARGET_FILE:make_shell_link>)
