#pragma once
// One conversion of a logger export given as bytes, through the real engine,
// the object model and the Excel 97 writer, and the checks of what it leaves
// behind: a saved workbook exactly when the run says so, no temporary file,
// a well-formed file, and the time axis of column 2 intact. The fuzzer and
// the sample test share it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "structure_checks/xls_structure_check.h"

namespace tabwerk::probe {

struct ProbeResult {
  bool saved = false;
  std::int32_t first_data_row = 0;  // the engine's, at the end of the run
  std::string workbook;             // path of the saved workbook
  std::vector<std::string> problems;
  std::vector<std::string> log;  // the run's log lines, for reports
};

// The time axis from `first_data_row` (1-based) down: column 2 holds
// date-times, each earlier than the one above, without an empty row
// between them and with none below the first empty row; readings (integers,
// columns 3 on) stand only in rows with a time point; column 1 is empty.
// Returns what is wrong.
std::vector<std::string> CheckTimeAxis(const std::vector<xls_check::SheetCell>& cells,
                                       std::int32_t first_data_row);

class ConversionProbe {
 public:
  // Inputs are written into `input_dir`, workbooks saved into `output_dir`;
  // both must exist.
  ConversionProbe(std::string input_dir, std::string output_dir);

  // Converts `input`, stored as NAME.csv, with a fresh engine into NAME.xls
  // and checks the outcome. Raises only when the input cannot be stored or
  // the saved workbook cannot be read back.
  ProbeResult Run(std::span<const std::uint8_t> input, const std::string& name) const;

 private:
  std::string input_dir_;
  std::string output_dir_;
};

}  // namespace tabwerk::probe
