# cmake -DPROGRAM=FILE -DLIMIT=BYTES -P check-program-size.cmake
file(SIZE "${PROGRAM}" size)
if(size GREATER LIMIT)
    message(FATAL_ERROR "${PROGRAM} is ${size} bytes, more than ${LIMIT}")
endif()
message(STATUS "${PROGRAM} is ${size} bytes (at most ${LIMIT})")
