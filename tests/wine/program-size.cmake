# The shipped setup program stays small: its size is a product requirement
# (a pack appended to it lies within the marker search window from the
# file's first byte). Release builds only: other builds are not built for size.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME wine.program_size.setupclient
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:setupclient> -DLIMIT=256000
                     -P ${CMAKE_CURRENT_LIST_DIR}/check-program-size.cmake)
    set_tests_properties(wine.program_size.setupclient PROPERTIES LABELS wine)
endif()
