# The program again, reporting version 0.2.0: the "new release" of the update end-to-end test.
# Its own app_version() is linked first, so the library's definition is never pulled in.
add_executable(tessaloom_next_version
  ${CMAKE_SOURCE_DIR}/src/main.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/support/next_version.cpp)
target_link_libraries(tessaloom_next_version PRIVATE app)
