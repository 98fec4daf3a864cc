# The permission manifests and capabilities are data in config/; they are compiled into the
# executable as text (the program reads no configuration file) and parsed and checked at start.
file(GLOB_RECURSE TESSALOOM_CONFIG_DATA CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/config/permissions/*.json
  ${CMAKE_SOURCE_DIR}/config/capabilities/*.json)
list(SORT TESSALOOM_CONFIG_DATA)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALOOM_CONFIG_DATA})

set(tessaloom_config_entries "")
foreach(data_file ${TESSALOOM_CONFIG_DATA})
  file(RELATIVE_PATH data_name ${CMAKE_SOURCE_DIR}/config ${data_file})
  file(READ ${data_file} data_text)
  string(FIND "${data_text}" ")tessaloom_data\"" delimiter_at)
  if(NOT delimiter_at EQUAL -1)
    message(FATAL_ERROR "${data_file} contains the raw-string delimiter")
  endif()
  string(APPEND tessaloom_config_entries
    "    {\"${data_name}\", R\"tessaloom_data(${data_text})tessaloom_data\"},\n")
endforeach()

set(tessaloom_config_source ${CMAKE_BINARY_DIR}/generated/builtin_config_files.cpp)
file(CONFIGURE OUTPUT ${tessaloom_config_source} CONTENT
"// Generated from config/ at configure time; do not edit.
#include \"shell/permissions/builtin_config_files.hpp\"

namespace tessaloom {

std::span<const BuiltinConfigFile> builtin_config_files() {
  static const BuiltinConfigFile files[] = {
${tessaloom_config_entries}  };
  return files;
}

}  // namespace tessaloom
" @ONLY)
target_sources(shell PRIVATE ${tessaloom_config_source})
