/*
 * Builds a PNG in memory: rows of RGB bytes, each prefixed with a filter byte, become a zlib
 * stream of stored deflate blocks, and that stream is wrapped with the header and end chunks. Each
 * chunk carries a CRC-32 over its type and data. WritePng only writes the encoded bytes to a file.
 */
#include "tests/support/png_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace ferrox::test {
namespace {

// A stored block's length field has 16 bits, so no block can hold more.
constexpr std::size_t kLargestStoredBlock = 65535;

// Built once on first use: each byte value goes through eight shift-and-xor steps.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  // The length counts only the data, not the type or the CRC.
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the chunk type and its data.
  PutBigEndian32(out, Crc32(out.data() + typeStart, out.size() - typeStart));
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  const auto& table = CrcTable();
  // Inverting on entry and exit lets a result be passed back as `crc` to go on over more bytes:
  // Crc32(b, m, Crc32(a, n)) equals the CRC of a followed by b.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Both sums are reduced at every byte, so neither overflows 32 bits. For the single byte 1, a
    // and b both become 2, giving 0x00020002.
    a = (a + data[i]) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  // A width or height of 0 is accepted with empty pixel data.
  if (rgb.size() != rowBytes * height) throw std::invalid_argument("pixel data does not match the image size");

  // Each row starts with its filter type, 0 (none).
  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    // Rows are copied in order, so the top row ends up first in the stream.
    raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
               rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  }

  // zlib stream: header (deflate, 32 KiB window, no preset dictionary, fastest), stored
  // blocks, Adler-32 of the uncompressed data.
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::size_t offset = 0;
  // A do-while, so empty raw data still gets one final stored block of length 0.
  do {
    const std::size_t length = std::min(kLargestStoredBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    // This byte holds the final-block flag, with block type 0 for stored.
    zlib.push_back(last ? 1 : 0);
    // The length, low byte first, and then its ones' complement, as deflate requires of stored
    // blocks.
    zlib.push_back(static_cast<std::uint8_t>(length));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length));
    zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < raw.size());
  // Unlike the lengths above, the zlib checksum is big-endian.
  PutBigEndian32(zlib, Adler32(raw.data(), raw.size()));

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian32(header, width);
  PutBigEndian32(header, height);
  // Width and height take the first eight bytes, and these five follow them.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb) {
  const std::vector<std::uint8_t> png = EncodePng(width, height, rgb);
  // An existing file is truncated, so it is replaced entirely.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // False also when the write itself fails after the open.
  return static_cast<bool>(file);
}

}  // namespace ferrox::test
