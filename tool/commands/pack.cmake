# pack, configure, inspect, extract: the pack core and its writer.
target_link_libraries(tool_commands PUBLIC pack_core pack_writer)
