/*
 * Tests the PNG writer's checksums against published check values, then parses an encoded image
 * back. It walks the chunks and checks each CRC, unwraps the zlib stream of stored deflate blocks,
 * verifies the Adler-32 trailer, and compares every filtered row with the source pixels.
 */
#include "tests/support/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ferrox::test {
namespace {

// Reads four bytes at offset as a big-endian 32-bit value, the order used by PNG lengths and CRCs
// and by the zlib Adler-32 trailer. The caller keeps offset + 4 within the vector.
std::uint32_t BigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

// "123456789" is the standard CRC-32 check string, and 0xCBF43926 its well-known result.
TEST(PngWriter, ChecksumsMatchKnownValues) {
  const std::string check = "123456789";
  const auto* data = reinterpret_cast<const std::uint8_t*>(check.data());
  EXPECT_EQ(Crc32(data, check.size()), 0xCBF43926u);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

// Walks the chunks, checks every CRC, and undoes the stored deflate blocks: the rows
// come back with their filter bytes, and the Adler-32 at the end matches them.
TEST(PngWriter, ChunksAndStoredBlocksReadBack) {
  // Wide enough that the image data needs several stored blocks.
  const std::uint32_t width = 200;
  const std::uint32_t height = 120;
  // 200 × 120 × 3 = 72000 pixel bytes, plus one filter byte per row, gives 72120 raw bytes. That
  // is more than a stored block's 16-bit length can hold, so at least two blocks are needed.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 601);
  const std::vector<std::uint8_t> png = EncodePng(width, height, rgb);

  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<std::string> types;
  std::vector<std::uint8_t> zlib;
  std::size_t at = 8;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC over type and data.
  // This is why a chunk takes 12 + length bytes and the CRC covers length + 4 bytes from at + 4.
  while (at < png.size()) {
    ASSERT_LE(at + 12, png.size());
    const std::uint32_t length = BigEndianAt(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_EQ(Crc32(png.data() + at + 4, length + 4), BigEndianAt(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(BigEndianAt(png, at + 8), width);
      EXPECT_EQ(BigEndianAt(png, at + 12), height);
    }
    if (type == "IDAT")
      zlib.insert(zlib.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    types.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  ASSERT_GE(zlib.size(), 6u);
  // The two header bytes, read as a big-endian number, must be a multiple of 31.
  EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);  // the zlib header check
  std::vector<std::uint8_t> raw;
  std::size_t pos = 2;
  int blocks = 0;
  for (bool last = false; !last; ++blocks) {
    ASSERT_LE(pos + 5, zlib.size());
    // Bit 0 of the header byte marks the last block, and the remaining bits must be zero: type 0
    // (stored) followed by padding to the byte boundary. LEN and its complement NLEN follow,
    // little-endian.
    last = (zlib[pos] & 1) != 0;
    EXPECT_EQ(zlib[pos] >> 1, 0);  // stored
    const unsigned length = zlib[pos + 1] | (zlib[pos + 2] << 8);
    const unsigned complement = zlib[pos + 3] | (zlib[pos + 4] << 8);
    EXPECT_EQ(length ^ 0xFFFFu, complement);
    raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5),
               zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5 + length));
    pos += 5 + length;
  }
  EXPECT_GT(blocks, 1);
  // After the last block exactly four bytes must remain: the Adler-32 of the raw data, big-endian.
  ASSERT_EQ(pos + 4, zlib.size());
  EXPECT_EQ(BigEndianAt(zlib, pos), Adler32(raw.data(), raw.size()));
  ASSERT_EQ(raw.size(), (width * 3 + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = y * (width * 3 + 1);
    // Each row starts with filter type 0 and then holds its RGB bytes unchanged.
    EXPECT_EQ(raw[row], 0);
    EXPECT_TRUE(std::equal(rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3, raw.begin() + row + 1));
  }
}

}  // namespace
}  // namespace ferrox::test
