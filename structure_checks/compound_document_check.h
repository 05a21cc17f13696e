#pragma once
// The container half of the Excel 97 structural check: the compound
// document's header, FAT and DIFAT chains and directory, and the Workbook
// stream gathered from its sectors; for callers, its reader on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "structure_checks/check_support.h"

namespace tabwerk::xls_check {

// A compound document as read: its allocation tables and its Workbook
// stream, and what is wrong with it.
struct CompoundDocumentContent {
  std::vector<std::string> problems;            // one finding a line; empty when well-formed
  std::vector<std::uint32_t> fat_sector_ids;    // from the header, then from the DIFAT sectors
  std::vector<std::uint32_t> difat_sector_ids;  // in chain order
  std::vector<std::uint32_t> fat;               // one entry per sector of the file
  std::optional<std::vector<std::uint8_t>> workbook;  // nothing when it cannot be found

  bool ok() const { return problems.empty(); }
};

// Reads the compound document `file`; never raises.
CompoundDocumentContent ReadCompoundDocument(std::span<const std::uint8_t> file);

}  // namespace tabwerk::xls_check

namespace tabwerk::xls_check::detail {

// Returns the Workbook stream of the compound document `file`, or nothing
// when the container is too broken to find it; adds what is wrong to
// `problems`.
std::optional<std::vector<std::uint8_t>> ReadWorkbookStream(std::span<const std::uint8_t> file,
                                                            Problems& problems);

}  // namespace tabwerk::xls_check::detail
