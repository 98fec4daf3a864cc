/*
 * Decodes a WebP held in memory with libwebp. decode_webp reads the features first and then takes
 * one of two paths: an animation goes through the demux library's animation decoder for its first
 * frame, and a still image is decoded straight into the result's buffer. Animations come out as
 * RGBA, still images as RGB or RGBA depending on their alpha flag. Both paths compare the
 * dimensions with the size limit before they allocate the result.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "commands/image_decoders.hpp"

namespace tessaloom::image_decoders {
namespace {

// Returns string literals, so the text needs no freeing; codes not listed fall to the default.
const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "invalid bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    default: return "unknown error";
  }
}

// The first frame of an animation, composed onto the canvas as a viewer shows it.
Result<DecodedImage> decode_first_frame(std::string_view bytes) {
  // Only points at the caller's bytes, which must stay alive as long as the decoder reads from
  // them.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  // Fails when the library's ABI version does not match the header this was compiled with.
  if (!WebPAnimDecoderOptionsInit(&options)) return format_error("WebP", "incompatible library");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
      WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  if (!decoder) return format_error("WebP", "invalid animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return format_error("WebP", "invalid animation");
  // Uses the canvas size, since the decoder returns whole canvases even where the first frame
  // covers only part of one.
  if (exceeds_limit(info.canvas_width, info.canvas_height, 4)) return Failure{kMemoryLimitExceeded};
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  // The call requires a timestamp pointer, but the value is not used.
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) {
    return format_error("WebP", "invalid first frame");
  }
  DecodedImage image;
  image.width = info.canvas_width;
  image.height = info.canvas_height;
  image.channels = 4;
  // The frame buffer belongs to the decoder and goes away with it on return, so the pixels are
  // copied out. Canvas rows have no padding, which makes width * height * 4 the full size.
  image.data.assign(frame, frame + std::size_t{image.width} * image.height * 4);
  return image;
}

}  // namespace

Result<DecodedImage> decode_webp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (auto status = WebPGetFeatures(data, bytes.size(), &features); status != VP8_STATUS_OK) {
    return format_error("WebP", status_text(status));
  }
  // Must come before the still path, because the simple decode functions below do not handle
  // animations.
  if (features.has_animation) return decode_first_frame(bytes);

  const unsigned channels = features.has_alpha ? 4 : 3;
  if (exceeds_limit(static_cast<std::uint32_t>(features.width),
                    static_cast<std::uint32_t>(features.height), channels)) {
    return Failure{kMemoryLimitExceeded};
  }
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(features.width);
  image.height = static_cast<std::uint32_t>(features.height);
  image.channels = channels;
  // Rows are packed without padding, as to_rgba8 expects: 101 RGB pixels take 303 bytes.
  const std::size_t stride = std::size_t{image.width} * channels;
  image.data.resize(stride * image.height);
  // The channel count picks the function, so its pixel size matches the stride. Both get the
  // buffer size and return null if the output would not fit or the data is damaged.
  const std::uint8_t* decoded =
      channels == 4
          ? WebPDecodeRGBAInto(data, bytes.size(), image.data.data(), image.data.size(),
                               static_cast<int>(stride))
          : WebPDecodeRGBInto(data, bytes.size(), image.data.data(), image.data.size(),
                              static_cast<int>(stride));
  if (decoded == nullptr) return format_error("WebP", "invalid or truncated image data");
  return image;
}

}  // namespace tessaloom::image_decoders
