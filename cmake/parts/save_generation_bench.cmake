# The driver that bench/save_generation.sh runs; named without "_bench" so scripts/bench does
# not run it on its own.
add_executable(save_generation_driver ${CMAKE_SOURCE_DIR}/bench/save_generation_driver.cpp)
target_link_libraries(save_generation_driver PRIVATE commands)
set_target_properties(save_generation_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
