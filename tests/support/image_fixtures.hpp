#pragma once
// Small image files made in memory for decoder and clipboard tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaloom::test {

// A PNG of the given colour type (0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA) and depth;
// `rows` holds the raw PNG sample bytes (16-bit samples big-endian). For palette images,
// `palette` is RGB triples and `alpha` the tRNS entries.
std::string make_png(std::uint32_t width, std::uint32_t height, int colour_type, int depth,
                     const std::vector<std::uint8_t>& rows,
                     const std::vector<std::uint8_t>& palette = {},
                     const std::vector<std::uint8_t>& alpha = {});

// Only the signature and the IHDR chunk: a header that promises an image and nothing more.
std::string make_png_header_only(std::uint32_t width, std::uint32_t height, int colour_type,
                                 int depth);

// A baseline JPEG of RGB (components 3) or grey (components 1) samples.
std::string make_jpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& samples, int quality = 100);

// A GIF whose frames are palette indices (0..3) into a four-colour global palette.
std::string make_gif(std::uint16_t width, std::uint16_t height,
                     const std::vector<std::uint8_t>& palette_rgb,
                     const std::vector<std::vector<std::uint8_t>>& frames);

// A lossless WebP of RGBA pixels; with several frames, an animation of them.
std::string make_webp(std::uint32_t width, std::uint32_t height,
                      const std::vector<std::vector<std::uint8_t>>& rgba_frames);

}  // namespace tessaloom::test
