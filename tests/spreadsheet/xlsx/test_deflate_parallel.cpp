// Deflating in pieces: a chunk on its own, and the parallel join of many,
// which must inflate as one stream to the part, with the part's CRC-32,
// whatever the workers, the chunk size and the pieces the producer hands
// over.

#include "spreadsheet/xlsx/deflate_parallel.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "tests/support/expect_throw_message.h"

namespace spreadsheet::xlsx {
namespace {

// Inflates a raw deflate stream that must end exactly at its final block.
std::string Inflate(const std::string& deflated) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  int result = Z_OK;
  char buffer[4096];
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the stream's end";
  inflateEnd(&stream);
  return out;
}

std::string Text(std::size_t size) {
  std::string text;
  text.reserve(size + 32);
  for (std::size_t i = 0; text.size() < size; ++i)
    text += "<v>" + std::to_string(i * 31 % 977) + "</v>";
  text.resize(size);
  return text;
}

TEST(ChunkDeflater, PiecesEndedByFullFlushesJoinIntoOneStream) {
  ChunkDeflater deflater;
  const std::string a = Text(10000), b = Text(300), c = "";
  std::string joined;
  deflater.Deflate(a, false, joined);
  // A full flush ends on a byte boundary with an empty stored block.
  EXPECT_EQ(joined.substr(joined.size() - 4), std::string("\0\0\xFF\xFF", 4));
  deflater.Deflate(b, false, joined);
  deflater.Deflate(c, true, joined);
  EXPECT_EQ(Inflate(joined), a + b + c);
}

TEST(ChunkDeflater, EmptyPartIsTheEmptyFinalBlock) {
  std::string out;
  ChunkDeflater().Deflate("", true, out);
  EXPECT_EQ(out, std::string("\x03\x00", 2));
}

TEST(Crc32, CombinesAsIfComputedWhole) {
  const std::string a = Text(1000), b = Text(77);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(Crc32Combine(Crc32(a), Crc32(b), b.size()), Crc32(a + b));
  EXPECT_EQ(Crc32Combine(Crc32(a), Crc32(""), 0), Crc32(a));
}

struct Shape {
  const char* name;
  std::size_t size;        // of the part
  std::size_t piece;       // bytes per Write()
  std::size_t chunk_size;  // of the deflater
  unsigned workers;
};

void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name << ": " << shape.size << " bytes in pieces of " << shape.piece
       << ", chunks of " << shape.chunk_size << ", " << shape.workers << " workers";
}

class ParallelDeflaterShapes : public testing::TestWithParam<Shape> {};

TEST_P(ParallelDeflaterShapes, InflatesToThePartWithItsCrc) {
  const Shape& shape = GetParam();
  const std::string part = Text(shape.size);
  std::string deflated;
  ParallelDeflater deflater([&](std::string_view piece) { deflated.append(piece); }, shape.workers,
                            {.chunk_size = shape.chunk_size});
  for (std::size_t at = 0; at < part.size(); at += shape.piece) {
    deflater.Write(std::string_view(part).substr(at, shape.piece));
  }
  deflater.Finish();
  EXPECT_EQ(Inflate(deflated), part);
  EXPECT_EQ(deflater.crc32(), Crc32(part));
  EXPECT_EQ(deflater.uncompressed_size(), part.size());
  EXPECT_EQ(deflater.compressed_size(), deflated.size());
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelDeflaterShapes,
                         testing::Values(Shape{"Empty", 0, 1, 1000, 4},
                                         Shape{"OneByte", 1, 1, 1000, 4},
                                         Shape{"ChunkLessOne", 999, 100, 1000, 4},
                                         Shape{"OneChunk", 1000, 100, 1000, 4},
                                         Shape{"ChunkAndOne", 1001, 100, 1000, 4},
                                         Shape{"PiecesLargerThanChunks", 100000, 25000, 1000, 4},
                                         Shape{"ManyChunksOneWorker", 100000, 333, 1000, 1},
                                         Shape{"ManyChunksManyWorkers", 1000000, 4096, 4096, 16},
                                         Shape{"ManyChunksNoWorkers", 100000, 333, 1000, 0},
                                         Shape{"LargeChunks", 3000000, 65536, 65536, 8}),
                         [](const auto& row) { return std::string(row.param.name); });

std::string DeflateAll(const std::string& part, unsigned workers) {
  std::string deflated;
  ParallelDeflater deflater([&](std::string_view piece) { deflated.append(piece); }, workers,
                            {.chunk_size = 5000});
  deflater.Write(part);
  deflater.Finish();
  return deflated;
}

TEST(ParallelDeflater, SameBytesWhateverTheWorkers) {
  const std::string part = Text(200000);
  const std::string one = DeflateAll(part, 1);
  EXPECT_EQ(DeflateAll(part, 0), one);
  EXPECT_EQ(DeflateAll(part, 3), one);
  EXPECT_EQ(DeflateAll(part, 16), one);
}

TEST(ParallelDeflater, PassesChunksOnBeforeTheEnd) {
  // One worker and two chunks in flight: by the tenth chunk at least eight
  // must have left, or memory would grow with the part.
  std::size_t pieces = 0;
  ParallelDeflater deflater([&](std::string_view) { ++pieces; }, 1,
                            {.chunk_size = 1000, .chunks_in_flight_per_worker = 2});
  const std::string chunk = Text(1000);
  for (int i = 0; i < 10; ++i) deflater.Write(chunk);
  EXPECT_GE(pieces, 8u);
  deflater.Finish();
  EXPECT_EQ(pieces, 11u);  // ten chunks and the final block
}

TEST(ParallelDeflater, RaisesWhatTheSinkRaises) {
  int calls = 0;
  ParallelDeflater deflater(
      [&](std::string_view) {
        if (++calls == 3) throw Error("Platte voll");
      },
      2, {.chunk_size = 100});
  EXPECT_THROW_MESSAGE(
      {
        for (int i = 0; i < 100; ++i) deflater.Write(Text(100));
        deflater.Finish();
      },
      Error, "Platte voll");
  // Dropped with chunks still in flight: the workers stop cleanly.
}

TEST(ParallelDeflater, MisuseIsALogicError) {
  ParallelDeflater deflater([](std::string_view) {}, 1);
  deflater.Finish();
  EXPECT_THROW(deflater.Write("x"), std::logic_error);
  EXPECT_THROW(deflater.Finish(), std::logic_error);
}

}  // namespace
}  // namespace spreadsheet::xlsx
