#include "spreadsheet/xls/byte_sink.h"

#include <algorithm>

#include "spreadsheet/cells/error.h"

namespace spreadsheet::xls {

void WriteZeros(ByteSink& out, std::uint64_t count) {
  static constexpr std::uint8_t kZeros[4096] = {};
  while (count > 0) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof kZeros));
    out.Write(kZeros, piece);
    count -= piece;
  }
}

void MemorySink::Store(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

void FailingSink::Store(const std::uint8_t* data, std::size_t size) {
  if (size > remaining_) {
    inner_.Write(data, static_cast<std::size_t>(remaining_));
    remaining_ = 0;
    throw Error("Schreiben abgebrochen (Testfehler)");
  }
  inner_.Write(data, size);
  remaining_ -= size;
}

}  // namespace spreadsheet::xls
