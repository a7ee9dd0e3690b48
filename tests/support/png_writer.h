#pragma once
// A small PNG encoder for test screenshots: 8-bit RGB, no filtering, stored (not
// compressed) deflate blocks. Enough for any viewer; size is no concern here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ferrox::test {

// `rgb` holds height rows of width pixels, three bytes each (red, green, blue), top row first.
std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb);
// Writes the encoded image to the file; false when the file cannot be written.
bool WritePng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

}  // namespace ferrox::test
