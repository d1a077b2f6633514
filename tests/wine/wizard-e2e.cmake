# End-to-end tests of the setup program's windows, driven by guidriver.

add_executable(guidriver ${CMAKE_CURRENT_LIST_DIR}/driver/guidriver.cpp ${CMAKE_CURRENT_LIST_DIR}/driver/StepScript.cpp)
target_include_directories(guidriver PRIVATE ${PROJECT_SOURCE_DIR})
# Shell links are read back through the shell's own link object.
target_link_libraries(guidriver PRIVATE ole32 uuid)

add_executable(driver_testwindow WIN32 ${CMAKE_CURRENT_LIST_DIR}/driver/testwindow.cpp)
target_link_libraries(driver_testwindow PRIVATE shell32 ole32)

set(GUI_TESTS ${CMAKE_CURRENT_LIST_DIR}/gui)

wine_script_test(guidriver ${CMAKE_CURRENT_LIST_DIR}/driver/testwindow-test.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:driver_testwindow>)

# The setup program, patched by the native build tool (scripts/build.sh
# builds build/native before build/win).
set(SETUPMAKER ${PROJECT_SOURCE_DIR}/build/native/tool/setupmaker)
foreach(script wizard-pages target-dir abort relocation high-dpi)
    wine_script_test(wizard_e2e.${script} ${GUI_TESTS}/${script}.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER})
endforeach()

# A complete installation, and the ways it can fail, each in its own prefix.
# The installed program is a marker program that records being started.
add_executable(e2e_launched WIN32 ${GUI_TESTS}/launched.cpp)
wine_script_test(wizard_e2e.install ${GUI_TESTS}/install.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:e2e_launched>)
foreach(case missing-script missing-file damaged-file space-no abort-during-run bad-folder-name)
    wine_script_test(wizard_e2e.install-fails.${case} ${GUI_TESTS}/install-fails.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:e2e_launched> ${case})
endforeach()

# Setup /S on a drive that fills up, and an upgrade while the old version runs.
foreach(case disk-full held-upgrade)
    wine_script_test(wizard_e2e.failure-safe.${case} ${GUI_TESTS}/failure-safe.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:e2e_launched> ${case})
endforeach()

# A Setup.exe made by the build command, whole and damaged three ways.
foreach(case whole data record truncated)
    wine_script_test(wizard_e2e.damaged-setup.${case} ${GUI_TESTS}/damaged-setup.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:uninstall> ${case})
endforeach()

# A Setup.exe made by the build command with one method for every file,
# installed with /S byte for byte.
foreach(method lzma zlib)
    wine_script_test(wizard_e2e.built-method.${method} ${GUI_TESTS}/built-method.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:uninstall> ${method})
endforeach()

# Names in any script and paths beyond MAX_PATH, on a Western machine and on
# one whose user folder and code page are Cyrillic; the case manifest makes
# the application with the build command from a tree named in every script.
foreach(case unattended wizard cyrillic-user manifest)
    wine_script_test(wizard_e2e.unicode.${case} ${GUI_TESTS}/unicode.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:e2e_launched>
        $<TARGET_FILE:uninstall> ${case})
endforeach()

# Setup.exe /S and Uninstall.exe /S: no window, exit codes, the plain-text log.
wine_script_test(wizard_e2e.unattended ${GUI_TESTS}/unattended.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:e2e_launched> $<TARGET_FILE:uninstall>)

# Where the application goes: a user who cannot write Program Files, one who
# can, and a setup for all users; and the links' details.
foreach(case standard-user writable machine)
    wine_script_test(wizard_e2e.place.${case} ${GUI_TESTS}/place.sh
        $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:uninstall> ${case})
endforeach()

# examples/german built by the build command, installed through the wizard
# in German and removed by the uninstaller in German.
wine_script_test(wizard_e2e.german ${GUI_TESTS}/german.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:uninstall>
    $<TARGET_FILE:harbour> ${PROJECT_SOURCE_DIR})

# A solid setup built by the build command installs byte for byte with /S
# and its uninstaller removes it.
wine_script_test(wizard_e2e.solid ${GUI_TESTS}/solid.sh
    $<TARGET_FILE:guidriver> $<TARGET_FILE:setupclient> ${SETUPMAKER} $<TARGET_FILE:uninstall>)
