# The page's build output (web/dist) compressed into the program as the embedded asset table.
# Without a built page the program embeds a one-file placeholder, so the C++ build never needs npm.
add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

set(TESSALOOM_PAGE_DIST ${CMAKE_SOURCE_DIR}/web/dist)
if(NOT EXISTS ${TESSALOOM_PAGE_DIST}/index.html)
  set(TESSALOOM_PAGE_DIST ${CMAKE_SOURCE_DIR}/tools/embed_assets/placeholder)
endif()
file(GLOB_RECURSE TESSALOOM_PAGE_FILES CONFIGURE_DEPENDS ${TESSALOOM_PAGE_DIST}/*)

set(TESSALOOM_EMBEDDED_PAGE ${CMAKE_BINARY_DIR}/generated/embedded_page.cpp)
add_custom_command(
  OUTPUT ${TESSALOOM_EMBEDDED_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${TESSALOOM_PAGE_DIST} ${TESSALOOM_EMBEDDED_PAGE}
  DEPENDS embed_assets ${TESSALOOM_PAGE_FILES}
  COMMENT "Embedding the page from ${TESSALOOM_PAGE_DIST}"
  VERBATIM)
target_sources(shell PRIVATE ${TESSALOOM_EMBEDDED_PAGE})
