#pragma once
// The encoded forms in which an RGBA image is offered to other programs.

#include <string>

#include "common/result.hpp"
#include "common/rgba_image.hpp"

namespace tessaloom {

// A PNG file: 8-bit RGBA, not interlaced.
Result<std::string> encode_png(const RgbaImage& image);

// A BMP file with a version-5 header: 32 bits per pixel with an alpha mask, rows bottom-up,
// so that alpha survives the trip.
std::string encode_bmp_with_alpha(const RgbaImage& image);

}  // namespace tessaloom
