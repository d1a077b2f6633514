# The uninstaller end to end: an application installed through the wizard
# in a fresh prefix, then Uninstall.exe driven by guidriver (wizard-e2e.cmake).
# The setup programs are made by the native build tool (scripts/build.sh
# builds build/native before build/win).
wine_script_test(uninstall_e2e ${CMAKE_CURRENT_LIST_DIR}/gui/uninstall.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker
    $<TARGET_FILE:uninstall>)
