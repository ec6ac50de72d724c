#pragma once

// Base64 (RFC 4648, the standard alphabet with '=' padding), for the buffer
// a .gltf file embeds as a data URI.

#include <string>
#include <string_view>

// Appends the base64 text of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);
