#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The hash sources of a Content-Security-Policy: a page's own inline style and
// script are allowed by the SHA-256 of their exact text, and nothing else runs.
namespace talvo::listing {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// Standard base64 (RFC 4648, with '=' padding).
std::string base64(std::string_view bytes);

// The policy's source for a piece of inline text: 'sha256-BASE64'.
std::string csp_hash_source(std::string_view inline_text);

}  // namespace talvo::listing
