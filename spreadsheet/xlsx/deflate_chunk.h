#pragma once
// One piece of a deflate stream, compressed by zlib: raw deflate (no zlib or
// gzip wrapper, as ZIP stores it), each piece ended either by a full flush,
// which ends on a byte boundary with no reference to earlier data, so that
// the next piece, compressed on its own, can follow it directly, or by the
// stream's final block. Pieces joined in order are one deflate stream.

#include <cstdint>
#include <string>
#include <string_view>

struct z_stream_s;

namespace spreadsheet::xlsx {

// The deflate level the workbook uses: zlib's fastest. On the sheet's XML,
// level 6 costs about three times the time for files only a little smaller
// (see bench/bench_zip_deflate.cpp).
inline constexpr int kDefaultDeflateLevel = 1;

// A compressor that is reused from piece to piece (zlib's state is costly
// to set up). Not thread-safe: one per thread.
class ChunkDeflater {
 public:
  explicit ChunkDeflater(int level = kDefaultDeflateLevel);
  ~ChunkDeflater();
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;

  // Appends the deflated `data` to `out`: ended by a full flush, or when
  // `last` by the final block. Raises spreadsheet::Error when zlib fails
  // (out of memory).
  void Deflate(std::string_view data, bool last, std::string& out);

 private:
  z_stream_s* stream_;
};

// The CRC-32 of `data` (the ZIP one, zlib's crc32).
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);
// The CRC-32 of A followed by B from the CRC-32s of both and B's length.
std::uint32_t Crc32Combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b);

}  // namespace spreadsheet::xlsx
