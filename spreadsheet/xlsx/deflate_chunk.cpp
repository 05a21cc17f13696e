/*
 * Compresses data in pieces that can be joined into one raw Deflate stream, and computes CRC-32
 * checksums that can be joined likewise. Each piece is compressed without reference to earlier
 * ones; all but the last end in a full flush, and the last closes the stream. A ChunkDeflater
 * reuses one zlib state, so it handles one piece at a time.
 */
#include "spreadsheet/xlsx/deflate_chunk.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "spreadsheet/cells/error.h"

namespace spreadsheet::xlsx {
namespace {

constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib header or trailer
constexpr int kMemLevel = 8;

[[noreturn]] void ThrowDeflateError(int code) {
  throw Error("Komprimieren fehlgeschlagen (zlib-Fehler " + std::to_string(code) + ")");
}

}  // namespace

// The zeroed z_stream makes zlib use its default allocators.
ChunkDeflater::ChunkDeflater(int level) : stream_(new z_stream{}) {
  const int result = deflateInit2(stream_, level, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel,
                                  Z_DEFAULT_STRATEGY);
  // The destructor does not run when a constructor throws, so the stream is freed here.
  if (result != Z_OK) {
    delete stream_;
    ThrowDeflateError(result);
  }
}

ChunkDeflater::~ChunkDeflater() {
  deflateEnd(stream_);
  delete stream_;
}

void ChunkDeflater::Deflate(std::string_view data, bool last, std::string& out) {
  // Each piece starts afresh: it must not refer to the data before it.
  deflateReset(stream_);
  // A full flush ends on a byte boundary without closing the stream, so the next piece can follow
  // directly.
  const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
  // zlib takes at most 4 GiB per call; a piece is far smaller in use.
  constexpr std::size_t kMaxIn = std::numeric_limits<uInt>::max();
  const std::size_t start = out.size();
  // Room for all of it at once: deflateBound plus the flush marker.
  out.resize(start + deflateBound(stream_, static_cast<uLong>(data.size())) + 16);
  std::size_t used = start;
  int result = Z_OK;
  // Runs once even for empty data, since an empty last piece still has to close the stream.
  do {
    const std::size_t in_now = std::min(data.size(), kMaxIn);
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_->avail_in = static_cast<uInt>(in_now);
    const bool more_input = in_now < data.size();
    do {
      if (out.size() - used < 64) out.resize(out.size() * 2 + 64);
      const std::size_t room = std::min(out.size() - used, kMaxIn);
      // Set anew on each pass, because the resize may have moved the buffer.
      stream_->next_out = reinterpret_cast<Bytef*>(out.data() + used);
      stream_->avail_out = static_cast<uInt>(room);
      result = deflate(stream_, more_input ? Z_NO_FLUSH : flush);
      used += room - stream_->avail_out;
      if (result == Z_STREAM_ERROR) ThrowDeflateError(result);
    } while (stream_->avail_out == 0 || stream_->avail_in > 0);
    data.remove_prefix(in_now);
  } while (!data.empty());
  if (last && result != Z_STREAM_END) ThrowDeflateError(result);
  out.resize(used);
}

// Passing the result back as `crc` continues the checksum over the next piece; empty data returns
// it unchanged.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  uLong value = crc;
  while (!data.empty()) {
    const std::size_t piece = std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max());
    value = crc32(value, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece));
    data.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t Crc32Combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b) {
  return static_cast<std::uint32_t>(crc32_combine(crc_a, crc_b, static_cast<z_off_t>(length_b)));
}

}  // namespace spreadsheet::xlsx
