# The fuzz build's zlib: compiled here from Debian's source of the zlib the
# other builds link (scripts/install-packages.sh fetches it), with the
# sanitizers and the fuzzer's coverage, so that fuzz_zlib sees its way
# through inflate and ASan checks every byte inflate reads and writes. It
# stands in for the system's ZLIB::ZLIB in the whole build/sanitize tree;
# build/native and build/win keep the system's (and mingw's) zlib.
if(NOT EXISTS ${INSTALLER_ZLIB_SOURCE}/inflate.c)
    message(FATAL_ERROR "The fuzz build compiles zlib from source, and ${INSTALLER_ZLIB_SOURCE} holds none: "
                        "run scripts/install-packages.sh (as root) first.")
endif()
set(zlib_files adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c
    zutil.c)
list(TRANSFORM zlib_files PREPEND ${INSTALLER_ZLIB_SOURCE}/)
add_library(zlib_instrumented STATIC ${zlib_files})
target_include_directories(zlib_instrumented SYSTEM PUBLIC ${INSTALLER_ZLIB_SOURCE})
# Its own code, not ours: no warnings of our settings. The coverage comes
# with every library of the fuzz build (-fsanitize=fuzzer-no-link).
target_compile_options(zlib_instrumented PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS zlib_instrumented)
