#pragma once
// The container half of the Excel 97 structural check: the compound
// document's header, FAT and DIFAT chains and directory, and the Workbook
// stream gathered from its sectors.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "structure_checks/check_support.h"

namespace tabwerk::xls_check::detail {

// Returns the Workbook stream of the compound document `file`, or nothing
// when the container is too broken to find it; adds what is wrong to
// `problems`.
std::optional<std::vector<std::uint8_t>> ReadWorkbookStream(std::span<const std::uint8_t> file,
                                                            Problems& problems);

}  // namespace tabwerk::xls_check::detail
