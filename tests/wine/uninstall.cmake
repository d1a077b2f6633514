# The uninstaller end to end: an application installed through the wizard
# in a fresh prefix, then Uninstall.exe driven by guidriver (wizard-e2e.cmake).
# The setup programs are made by the native build tool (scripts/build.sh
# builds build/native before build/win).
wine_script_test(uninstall_e2e ${CMAKE_CURRENT_LIST_DIR}/gui/uninstall.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker
    $<TARGET_FILE:uninstall>)

# The uninstaller where its folders, its log or its hand-over are not what
# they seem: links to the user's folders, relative and planted log names,
# hand-overs naming other files, no temporary folder. handover_launcher
# starts a copy of the uninstaller with a hand-over text of the test's own.
add_executable(handover_launcher ${CMAKE_CURRENT_LIST_DIR}/gui/handover.cpp)
target_link_libraries(handover_launcher PRIVATE uninstaller_core)
foreach(case links log handover no-temp)
    wine_script_test(uninstall_safety.${case} ${CMAKE_CURRENT_LIST_DIR}/gui/uninstall-safety.sh
        $<TARGET_FILE:guidriver> ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker $<TARGET_FILE:uninstall>
        $<TARGET_FILE:handover_launcher> ${case})
endforeach()
