# The app's icon in the desktop theme's sizes for scripts/install, drawn by the window icon's own
# function so the launcher and the window show one picture.
add_executable(make_icons ${CMAKE_SOURCE_DIR}/tools/icons/make_icons.cpp)
target_include_directories(make_icons PRIVATE ${CMAKE_BINARY_DIR}/floors/shell)
target_link_libraries(make_icons PRIVATE PkgConfig::PNG)
