# The shipped setup program stays small: its size is a product requirement
# (a pack appended to it lies within the marker search window from the
# file's first byte). The uninstaller goes into every setup, so its size is
# part of every setup's. Release builds only: other builds are not built for
# size.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    function(installer_program_size_test target limit)
        add_test(NAME wine.program_size.${target}
                 COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DLIMIT=${limit}
                         -P ${CMAKE_CURRENT_LIST_DIR}/check-program-size.cmake)
        set_tests_properties(wine.program_size.${target} PROPERTIES LABELS wine)
    endfunction()
    installer_program_size_test(setupclient 256000)
    installer_program_size_test(uninstall 136000)
endif()
