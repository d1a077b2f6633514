# The Windows programs we ship (setupclient.exe, spc.exe, Uninstall.exe) are
# built for size in a Release build: a setup program carries its pack behind
# it, and the pack must be found from the file's first byte on.
#
# Their code (every library of this build goes into them) is optimised for
# the smallest size (-Oz; the decoders of client/compression keep -Os for
# their speed), one section per function and datum so that the link keeps
# only what a program uses, and without run-time type information (an owner
# offers its progress operation by a virtual, not a cast), exceptions or
# guarded local statics: errors are results, running out of memory ends the
# program (win32/runtime), and the programs run on one thread.
# The GoogleTest programs under tests/wine turn exceptions back on for their
# code.
# In C++20 the library's string members are instantiated in every object
# that uses them, and two optimisations make each object's copy its own,
# which the link cannot fold into one: parameter-reducing clones (.isra) and
# the single local constructor body that -Os/-Oz builds for the complete and
# base constructors. Turned off, the copies are shared (some 16 KB smaller).
# The library's messages for the errors its templates throw are left out
# too (win32/runtime/NoThrowMessages.h).
add_compile_options(
    "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>:-Oz;-ffunction-sections;-fdata-sections;-fno-exceptions;-fno-asynchronous-unwind-tables;-fno-unwind-tables>"
    "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-fno-threadsafe-statics;-fno-rtti;-fno-ipa-sra;-fno-declone-ctor-dtor>"
    "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:SHELL:-include ${PROJECT_SOURCE_DIR}/win32/runtime/NoThrowMessages.h>"
    "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-Wno-format-zero-length>")

# The GNU assembler ends every section at a 16-byte boundary, and with one
# section per function that is some 3 % of the code in padding. Where clang
# is at hand its assembler, which keeps each section as long as its code,
# assembles the compiler's output (a specs file names it in place of the GNU
# one; the compiler's own identification line is left out, as clang's
# assembler takes no such line for this target). Code with exceptions or
# unwind tables (the GoogleTest programs) stays with the GNU assembler,
# whose forms of them clang's does not take.
find_program(INSTALLER_CLANG NAMES clang clang-14)
if(INSTALLER_CLANG)
    set(INSTALLER_ASSEMBLER ${CMAKE_BINARY_DIR}/assemble-small.sh)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/assemble-small.sh.in ${INSTALLER_ASSEMBLER} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/assemble-small.specs.in ${CMAKE_BINARY_DIR}/assemble-small.specs @ONLY)
    add_compile_options(
        "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>:-fno-ident;-specs=${CMAKE_BINARY_DIR}/assemble-small.specs>")
else()
    message(STATUS "clang not found: the shipped programs are assembled by the GNU assembler (some KB larger)")
endif()

# installer_shipped_program(TARGET): one of the programs we ship. It drops
# unused sections and its symbols, and takes the small runtime parts
# (win32/runtime) in place of the C++ runtime's larger ones, and zlib's
# inflate compiled for them where its source is at hand.
function(installer_shipped_program target)
    target_link_libraries(${target} PRIVATE small_runtime $<TARGET_NAME_IF_EXISTS:small_inflate>)
    target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:-Wl,--gc-sections;-s>")
    # They start at ProgramStart (win32/runtime/ProgramStart.cpp), without
    # the C runtime's start-up code, and so without its runtime relocations:
    # nothing may be imported from a DLL in a way that needs them.
    target_link_options(${target} PRIVATE
        "$<$<CONFIG:Release>:-nostartfiles;-Wl,-e,ProgramStart;-Wl,--disable-auto-import>")
endfunction()
