// Writes the app's icon as PNG files in the hicolor theme's sizes, drawn by the same function as
// the window icon: make_icons <out-dir> gives <out-dir>/<n>x<n>/apps/com.tessaloom.app.png.

#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/default_window_icon.hpp"

namespace {

bool write_png(const std::filesystem::path& path, const std::uint8_t* rgba, int size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // Without custom handlers, libpng reports an error by jumping to the point saved with setjmp
  // below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error inside the block below returns here with a non-zero value, so ok becomes false and
  // control falls through to the cleanup. The && order keeps png_jmpbuf from being used on a null
  // png.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
      // Rows are packed at four bytes a pixel: at size 16, row 2 starts at byte 2 * 16 * 4 = 128.
      png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * size * 4));
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that it runs even when ok is false; its result also catches buffered
  // data that fails to reach the disk.
  return std::fclose(file) == 0 && ok;
}

template <int Size>
bool write_icon(const std::filesystem::path& out_dir) {
  // Drawn at compile time.
  static constexpr auto rgba = tessaloom::shell::make_app_icon<Size>();
  const std::string name = std::to_string(Size) + "x" + std::to_string(Size);
  const auto folder = out_dir / name / "apps";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  return write_png(folder / "com.tessaloom.app.png", rgba.data(), Size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons <out-dir>\n");
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  // Stops at the first size that fails; files already written stay in place.
  const bool ok = write_icon<16>(out_dir) && write_icon<24>(out_dir) && write_icon<32>(out_dir) &&
                  write_icon<48>(out_dir) && write_icon<64>(out_dir) && write_icon<128>(out_dir) &&
                  write_icon<256>(out_dir);
  if (!ok) std::fprintf(stderr, "make_icons: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
