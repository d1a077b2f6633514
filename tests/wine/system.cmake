# The Win32 machine and the system modules on Wine's real registry, file
# system and shell.

# The interfaces of win32/platform, in a prefix with mapped drives.
add_executable(win32_platform_test
    ${CMAKE_CURRENT_LIST_DIR}/system/PlatformTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/PlatformFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/PlatformRegistryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/PlatformShellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/PlatformProgramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/WideTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/platform_test.rc)
target_link_libraries(win32_platform_test PRIVATE win32_platform gtest gmock)
target_include_directories(win32_platform_test PRIVATE ${PROJECT_SOURCE_DIR})
wine_script_test(win32_platform ${CMAKE_CURRENT_LIST_DIR}/system/with-drives.sh
                 $<TARGET_FILE:win32_platform_test>)

# The registry, shell, drive and directory modules through the Win32 machine,
# then the registry as Wine's query tool shows it.
add_executable(system_modules_test ${CMAKE_CURRENT_LIST_DIR}/system/ModulesTest.cpp)
target_link_libraries(system_modules_test PRIVATE system win32_platform gtest gtest_main gmock)
target_include_directories(system_modules_test PRIVATE ${PROJECT_SOURCE_DIR})
wine_script_test(system_modules ${CMAKE_CURRENT_LIST_DIR}/system/modules.sh $<TARGET_FILE:system_modules_test>)

# The trace of failing Win32 calls, on and off: the test runs a copy of
# itself and reads its stderr.
add_executable(win32_trace_test ${CMAKE_CURRENT_LIST_DIR}/system/TraceTest.cpp)
target_link_libraries(win32_trace_test PRIVATE win32_platform gtest)
target_include_directories(win32_trace_test PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME wine.win32_trace COMMAND bash ${IN_FRESH_PREFIX} ${WINE_TEMPLATE} wine $<TARGET_FILE:win32_trace_test>)
set_tests_properties(wine.win32_trace PROPERTIES LABELS wine TIMEOUT 300)

# The application manifests of the three programs, read by the system.
add_executable(program_manifest_test ${CMAKE_CURRENT_LIST_DIR}/system/ProgramManifestTest.cpp)
target_link_libraries(program_manifest_test PRIVATE gtest)
target_include_directories(program_manifest_test PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME wine.program_manifest
         COMMAND bash ${IN_FRESH_PREFIX} ${WINE_TEMPLATE} wine $<TARGET_FILE:program_manifest_test>
                 Z:$<TARGET_FILE:setupclient> Z:$<TARGET_FILE:uninstall> Z:$<TARGET_FILE:spc>)
set_tests_properties(wine.program_manifest PROPERTIES LABELS wine TIMEOUT 300)
