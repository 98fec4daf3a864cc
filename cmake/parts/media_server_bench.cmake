# The media server benchmark's two helpers (bench/media_server.sh runs them): a load generator
# and a host process for the server. Named without "_bench" so scripts/bench does not run
# them on their own.
add_executable(media_load ${CMAKE_SOURCE_DIR}/bench/media_load.cpp)
target_link_libraries(media_load PRIVATE Threads::Threads)
add_executable(media_serve ${CMAKE_SOURCE_DIR}/bench/media_serve.cpp)
target_link_libraries(media_serve PRIVATE media_server)
set_target_properties(media_load media_serve PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
