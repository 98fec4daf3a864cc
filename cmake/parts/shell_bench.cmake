# The reference program of the start-up benchmark (bench/startup.sh): a bare WebKitGTK window
# showing the same embedded page. Not a Google Benchmark, so it is built here, not by bench/.
if(TESSALOOM_BENCH)
  add_executable(startup_reference ${CMAKE_SOURCE_DIR}/bench/startup_reference.cpp)
  target_link_libraries(startup_reference PRIVATE shell PkgConfig::GTK PkgConfig::WEBKIT)
  set_target_properties(startup_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
