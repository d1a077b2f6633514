# Runs one fuzz target for a fixed number of inputs on a copy of its seed
# corpus (so the committed corpus is never changed by a test run).
get_filename_component(name ${FUZZER} NAME)
set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/${name})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
if(EXISTS ${CORPUS})
    file(GLOB seeds ${CORPUS}/*)
    if(seeds)
        file(COPY ${seeds} DESTINATION ${work})
    endif()
endif()
# An input that runs for more than -timeout seconds is a failure (a pack that
# nests itself without end, a decoder that never stops), as is one that
# needs more than -rss_limit_mb.
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=70000 -rss_limit_mb=2048 -timeout=25 ${work}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} failed (exit ${rc})")
endif()
