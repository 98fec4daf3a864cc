/*
 * Decodes base64 strictly by hand and encodes it through libsodium. The decoder runs whole groups
 * of four through a lookup table, then treats the last group apart, since only that one may hold
 * padding. Faults are returned in the order the checks meet them, each with the byte value or
 * length that shows where the text went wrong.
 */
#include "common/base64.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace tessaloom {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Built at compile time. Real values are 0 to 63, so kInvalid (255) cannot be mistaken for one,
// and "=" is invalid here as well.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kTable = make_table();

Failure invalid_symbol(std::size_t offset, unsigned char byte) {
  return Failure{"Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) +
                 "."};
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  const std::size_t length = text.size();
  const std::size_t remainder = length % 4;
  auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };

  // A lone stray character at the very end (a line break, say) is the clearest thing to report.
  if (remainder == 1) {
    unsigned char last = byte_at(length - 1);
    if (last != kPad && kTable[last] == kInvalid) return invalid_symbol(length - 1, last);
  }

  // Every group before the last is plain symbols; "=" there stands too early.
  std::size_t body = length - remainder;
  // With a length divisible by four, the last full group is held back because it may be padded: 8
  // characters give body 4. With 6 characters the body is also 4 and two are left over.
  body = (remainder == 0 && body >= 4) ? body - 4 : body;
  std::string out;
  out.reserve(length / 4 * 3);
  // "TWFu" has the values 19, 22, 5 and 46, which join into 24 bits and come out as the three
  // bytes "Man".
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint8_t value = kTable[byte_at(i + k)];
      if (value == kInvalid) return invalid_symbol(i + k, byte_at(i + k));
      group = (group << 6) | value;
    }
    out.push_back(static_cast<char>(group >> 16));
    out.push_back(static_cast<char>((group >> 8) & 0xFF));
    out.push_back(static_cast<char>(group & 0xFF));
  }

  // The last group: symbols, then padding.
  std::array<std::uint8_t, 4> values{};
  std::size_t symbols = 0;
  std::size_t pads = 0;
  std::size_t first_pad = 0;
  unsigned char last_symbol = 0;
  for (std::size_t i = body; i < length; ++i) {
    unsigned char byte = byte_at(i);
    if (byte == kPad) {
      if (i - body < 2) return invalid_symbol(i, byte);  // padding needs two symbols before it
      if (pads == 0) first_pad = i;
      ++pads;
      continue;
    }
    if (pads > 0) return invalid_symbol(first_pad, kPad);  // a symbol after padding
    if (kTable[byte] == kInvalid) return invalid_symbol(i, byte);
    last_symbol = byte;
    values[symbols++] = kTable[byte];
  }
  // Reached by a single valid symbol left over, as in "TWFuT": 6 bits cannot fill a byte, and the
  // length reported is 5.
  if (length > 0 && symbols < 2) {
    return Failure{"Invalid input length: " + std::to_string(body + symbols)};
  }
  // "TWE" stops here: three symbols without the "=" that would complete the group.
  if ((symbols + pads) % 4 != 0) return Failure{"Invalid padding"};

  std::uint32_t group = (std::uint32_t{values[0]} << 18) | (std::uint32_t{values[1]} << 12) |
                        (std::uint32_t{values[2]} << 6) | std::uint32_t{values[3]};
  // Two symbols carry one byte and three carry two. For "TWE=" that is 3 * 6 / 8 = 2 bytes,
  // leaving 24 - 16 = 8 low bits of the group unused.
  const std::size_t bytes = symbols * 6 / 8;
  const std::uint32_t unused_bits = symbols == 0 ? 0 : (24 - bytes * 8);
  // "TWF=" would decode to the same two bytes as "TWE=", but its F leaves 0x40 in the unused bits,
  // so it is refused with byte 70 at offset 2. Each byte string thus has just one accepted
  // spelling.
  if (unused_bits > 0 && (group & ((1u << unused_bits) - 1)) != 0) {
    return Failure{"Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                   std::to_string(body + symbols - 1) + "."};
  }
  for (std::size_t k = 0; k < bytes; ++k) {
    out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 0xFF));
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // libsodium's length counts the terminating NUL, so the buffer has room for it until it is cut
  // off below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

}  // namespace tessaloom
