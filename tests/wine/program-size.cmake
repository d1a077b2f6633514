# The shipped programs stay small: every setup carries both, so their sizes
# are part of every setup's. The limits guard against growth; the setup's
# search for its pack starts behind the program image, so the pack is found
# whatever the program's size. Each limit leaves a few KB above the program's
# size. Release builds only: other builds are not built for
# size.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    function(installer_program_size_test target limit)
        add_test(NAME wine.program_size.${target}
                 COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DLIMIT=${limit}
                         -P ${CMAKE_CURRENT_LIST_DIR}/check-program-size.cmake)
        set_tests_properties(wine.program_size.${target} PROPERTIES LABELS wine)
    endfunction()
    installer_program_size_test(setupclient 264000)
    installer_program_size_test(uninstall 122500)
endif()
