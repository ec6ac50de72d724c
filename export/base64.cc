/*
 * Encodes bytes as base64, three at a time into four characters, padding a short last group.
 */
#include "export/base64.h"

#include <cstddef>

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Past the end reads as zero; the cast stops high bytes from sign-extending into their neighbours'
// bits.
unsigned byte_at(std::string_view bytes, std::size_t i) {
  return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
}

}  // namespace

void append_base64(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned group =
        byte_at(bytes, i) << 16 | byte_at(bytes, i + 1) << 8 | byte_at(bytes, i + 2);
    const std::size_t taken = bytes.size() - i;
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    // One byte left, "f" (102), gives indices 25 and 32, then padding: "Zg==".
    out += taken > 1 ? alphabet[group >> 6 & 63] : '=';
    out += taken > 2 ? alphabet[group & 63] : '=';
  }
}
