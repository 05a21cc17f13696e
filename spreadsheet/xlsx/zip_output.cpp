#include "spreadsheet/xlsx/zip_output.h"

#include <stdexcept>

namespace spreadsheet::xlsx {

void ZipOutput::Overwrite(std::uint64_t offset, std::string_view bytes) {
  if (offset > position_ || bytes.size() > position_ - offset) {
    throw std::logic_error("ZipOutput::Overwrite past the bytes written");
  }
  Replace(offset, bytes);
}

void StringZipOutput::Replace(std::uint64_t offset, std::string_view bytes) {
  bytes_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
}

}  // namespace spreadsheet::xlsx
