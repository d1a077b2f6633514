# The optional codec library under Wine, with our own test builds of it.
add_executable(codec_library_check ${CMAKE_CURRENT_LIST_DIR}/compression/codec_library_check.cpp)
target_link_libraries(codec_library_check PRIVATE compression compression_encoders win32_platform)
target_include_directories(codec_library_check PRIVATE ${PROJECT_SOURCE_DIR})
wine_script_test(codec_library ${CMAKE_CURRENT_LIST_DIR}/compression/codec_library.sh
    $<TARGET_FILE:codec_library_check> $<TARGET_FILE:strcodec> $<TARGET_FILE:strcodec-planted>
    $<TARGET_FILE:strcodec-incomplete>)
