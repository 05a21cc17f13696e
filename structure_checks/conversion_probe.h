#pragma once
// One conversion of a logger export given as bytes, or a merge of several,
// through the real engine,
// the object model and the Excel 97 or the .xlsx writer, and the checks of
// what it leaves behind: a saved workbook exactly when the run says so, no
// temporary file, a well-formed file (compound document and BIFF8 records,
// or the ZIP container and the sheet's cells), and the time axis of column 2
// intact. The fuzzer and the sample test share it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "conversion/input_format.h"
#include "conversion/run_options.h"
#include "structure_checks/xls_structure_check.h"

namespace tabwerk::probe {

struct ProbeResult {
  bool saved = false;
  std::int32_t first_data_row = 0;  // the engine's, at the end of the run
  std::string workbook;             // path of the saved workbook
  // The first sheet's cells as read back from a well-formed saved workbook,
  // in the order of the file.
  std::vector<xls_check::SheetCell> cells;
  std::vector<std::string> problems;
  std::vector<std::string> log;  // the run's log lines, for reports
};

// The time axis from `first_data_row` (1-based) down: column 2 holds
// date-times, each earlier than the one above, without an empty row
// between them and with none below the first empty row; readings (columns
// 3 on: integers, or with decimals finite numbers) stand only in rows with
// a time point; column 1 is empty. Returns what is wrong.
std::vector<std::string> CheckTimeAxis(
    const std::vector<xls_check::SheetCell>& cells, std::int32_t first_data_row,
    conversion::ReadingForm readings = conversion::ReadingForm::Integer);

// What is wrong between the runs of one input in the two formats: what the
// Excel 97 sheet holds, the .xlsx sheet holds too, so a saved .xls means a
// saved .xlsx, and both have the same cells in the same places with the same
// kinds, numbers and date formats (texts compared by kind, not by content).
std::vector<std::string> CompareFormats(const ProbeResult& xls, const ProbeResult& xlsx);

class ConversionProbe {
 public:
  // Inputs are written into `input_dir`, workbooks saved into `output_dir`;
  // both must exist.
  ConversionProbe(std::string input_dir, std::string output_dir);

  // Converts `input`, stored as NAME.csv, with a fresh engine and `options`
  // into NAME.xls or NAME.xlsx (the options' format) and checks the outcome.
  // Raises only when the input cannot be stored or the saved workbook cannot
  // be read back.
  ProbeResult Run(std::span<const std::uint8_t> input, const std::string& name,
                  const conversion::RunOptions& options = {}) const;
  // Merges `inputs`, stored as NAME-1.csv, NAME-2.csv and so on, with a
  // fresh engine into NAME.xls or NAME.xlsx and checks the outcome as Run
  // does.
  ProbeResult Merge(const std::vector<std::span<const std::uint8_t>>& inputs,
                    const std::string& name, const conversion::RunOptions& options = {}) const;

 private:
  // Converts the one input, or merges the inputs when `merge`.
  ProbeResult Convert(const std::vector<std::span<const std::uint8_t>>& inputs,
                      const std::string& name, const conversion::RunOptions& options,
                      bool merge) const;

  std::string input_dir_;
  std::string output_dir_;
};

}  // namespace tabwerk::probe
