#include "structure_checks/conversion_probe.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "conversion/engine.h"
#include "structure_checks/xlsx_sheet_cells.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/conversion/recording_host.h"

namespace tabwerk::probe {
namespace {

using xls_check::CellType;
using xls_check::SheetCell;

constexpr std::uint32_t kTimeColumn = 1;  // column 2, 0-based as in the records
constexpr std::string_view kTemporaryPrefix = ".tabwerk-";

std::string Row(std::uint32_t row) { return "row " + std::to_string(row + 1); }

// Opening at the end lets tellg give the size. A failed open gives -1, which is clamped to 0 so
// that the vector can be built; the stream stays failed and the check after the read raises.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<std::string> CheckTimeAxis(const std::vector<SheetCell>& cells,
                                       std::int32_t first_data_row,
                                       conversion::ReadingForm readings) {
  std::vector<std::string> problems;
  if (first_data_row < 4) {
    problems.push_back("first data row " + std::to_string(first_data_row) + " is below 4");
    return problems;
  }
  const auto first = static_cast<std::uint32_t>(first_data_row - 1);
  // The data rows' cells, by row; an empty cell with a format counts as empty.
  std::map<std::uint32_t, std::vector<const SheetCell*>> rows;
  for (const SheetCell& cell : cells) {
    if (cell.row >= first && cell.type != CellType::Blank) rows[cell.row].push_back(&cell);
  }
  std::uint32_t axis_end = first;  // one past the last row of the axis
  bool ended = false;
  double above = 0.0;
  for (const auto& [row, row_cells] : rows) {
    const SheetCell* time = nullptr;
    for (const SheetCell* cell : row_cells) {
      if (cell->column == kTimeColumn) time = cell;
    }
    if (!ended && (row != axis_end || time == nullptr)) ended = true;
    if (time != nullptr) {
      if (ended) {
        problems.push_back(Row(row) + ": a time point below the end of the time axis");
      } else if (time->type != CellType::Number || !time->date) {
        problems.push_back(Row(row) + ": column 2 holds no date-time");
      } else if (row > first && !(time->number < above)) {
        problems.push_back(Row(row) + ": time point " + std::to_string(time->number) +
                           " is not earlier than " + std::to_string(above) + " above it");
      }
      above = time->number;
      if (!ended) axis_end = row + 1;
    }
    for (const SheetCell* cell : row_cells) {
      if (cell->column == kTimeColumn) continue;
      const std::string where = Row(row) + ", column " + std::to_string(cell->column + 1);
      if (cell->column < kTimeColumn) {
        problems.push_back(where + ": column 1 is written below the first data row");
      } else if (time == nullptr || ended) {
        problems.push_back(where + ": a reading in a row without a time point");
      } else if (readings == conversion::ReadingForm::Decimals) {
        if (cell->type != CellType::Number || cell->date || !std::isfinite(cell->number)) {
          problems.push_back(where + ": the reading is no number");
        }
      } else if (cell->type != CellType::Number || cell->date ||
                 std::floor(cell->number) != cell->number) {
        problems.push_back(where + ": the reading is no integer");
      }
    }
  }
  return problems;
}

ConversionProbe::ConversionProbe(std::string input_dir, std::string output_dir)
    : input_dir_(std::move(input_dir)), output_dir_(std::move(output_dir)) {}

// The cells are copied because blanks are dropped and the rest sorted before comparing; the two
// results stay as they were, in file order.
std::vector<std::string> CompareFormats(const ProbeResult& xls_run, const ProbeResult& xlsx_run) {
  if (!xls_run.saved) return {};
  if (!xlsx_run.saved) return {"saved as .xls, but not as .xlsx"};
  std::vector<SheetCell> xls = xls_run.cells;
  std::vector<SheetCell> xlsx = xlsx_run.cells;
  std::vector<std::string> problems;
  const auto by_place = [](const SheetCell& a, const SheetCell& b) {
    return std::pair(a.row, a.column) < std::pair(b.row, b.column);
  };
  const auto drop_blank = [](std::vector<SheetCell>& cells) {
    std::erase_if(cells, [](const SheetCell& cell) { return cell.type == CellType::Blank; });
  };
  drop_blank(xls);
  drop_blank(xlsx);
  // Sorting by row and column lets both lists be walked in step, whatever order each file stored
  // its cells in.
  std::sort(xls.begin(), xls.end(), by_place);
  std::sort(xlsx.begin(), xlsx.end(), by_place);
  if (xls.size() != xlsx.size()) {
    problems.push_back(std::to_string(xls.size()) + " cells in the .xls workbook, " +
                       std::to_string(xlsx.size()) + " in the .xlsx one");
  }
  for (std::size_t i = 0; i < std::min(xls.size(), xlsx.size()); ++i) {
    const SheetCell& a = xls[i];
    const SheetCell& b = xlsx[i];
    if (a.row != b.row || a.column != b.column || a.type != b.type || a.date != b.date ||
        (a.type == CellType::Number && a.number != b.number)) {
      problems.push_back(Row(a.row) + ", column " + std::to_string(a.column + 1) +
                         " of the .xls workbook differs from " + Row(b.row) + ", column " +
                         std::to_string(b.column + 1) + " of the .xlsx one");
      // Only the first difference is reported: after one missing or extra cell, every later pair
      // would be out of step and would differ as well.
      break;
    }
  }
  return problems;
}

ProbeResult ConversionProbe::Run(std::span<const std::uint8_t> input, const std::string& name,
                                 const conversion::RunOptions& options) const {
  return Convert({input}, name, options, false);
}

ProbeResult ConversionProbe::Merge(const std::vector<std::span<const std::uint8_t>>& inputs,
                                   const std::string& name,
                                   const conversion::RunOptions& options) const {
  return Convert(inputs, name, options, true);
}

ProbeResult ConversionProbe::Convert(const std::vector<std::span<const std::uint8_t>>& inputs,
                                     const std::string& name, const conversion::RunOptions& options,
                                     bool merge) const {
  namespace fs = std::filesystem;
  test::RecordingHost host;
  host.options = options;
  host.target_dir = output_dir_;
  const bool xlsx = options.format == conversion::WorkbookFormat::Xlsx;
  if (merge) {
    host.merge = conversion::MergeRequest{{}, name};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::string file =
          (fs::path(input_dir_) / (name + "-" + std::to_string(i + 1) + ".csv")).string();
      WriteBytes(file, inputs[i]);
      host.merge->source_files.push_back(file);
    }
  } else {
    host.source_file = (fs::path(input_dir_) / (name + ".csv")).string();
    WriteBytes(host.source_file, inputs.at(0));
  }
  ProbeResult result;
  result.workbook = (fs::path(output_dir_) / (name + (xlsx ? ".xlsx" : ".xls"))).string();
  fs::remove(result.workbook);

  conversion::ConversionEngine engine(host);
  try {
    engine.RunConversion();
  } catch (const std::exception& error) {
    result.problems.push_back(std::string("the run raised: ") + error.what());
  }
  result.saved = engine.last_run_saved();
  result.first_data_row = engine.state().FFirstDataRow;
  result.log = std::move(host.log);

  const bool exists = fs::exists(result.workbook);
  if (exists != result.saved) {
    result.problems.push_back(result.saved ? "the run reports a save but left no workbook"
                                           : "the run reports no save but left a workbook");
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(output_dir_)) {
    if (entry.path().filename().string().starts_with(kTemporaryPrefix)) {
      result.problems.push_back("a temporary file is left behind: " + entry.path().string());
    }
  }
  if (!exists) return result;

  const auto add = [&result](const std::vector<std::string>& problems) {
    result.problems.insert(result.problems.end(), problems.begin(), problems.end());
  };
  if (xlsx) {
    const zip_check::ZipReport archive = zip_check::CheckZipArchive(ReadBytes(result.workbook));
    add(archive.problems);
    if (!archive.ok()) return result;
    xlsx_check::XlsxSheetReport sheet = xlsx_check::ReadFirstSheet(archive);
    add(sheet.problems);
    if (!sheet.ok()) return result;
    result.cells = std::move(sheet.cells);
  } else {
    xls_check::XlsReport report = xls_check::CheckXlsFile(ReadBytes(result.workbook));
    add(report.problems);
    if (!report.ok()) return result;
    result.cells = std::move(report.cells);
  }
  add(CheckTimeAxis(
      result.cells, result.first_data_row,
      options.decimals ? conversion::ReadingForm::Decimals : conversion::ReadingForm::Integer));
  return result;
}

}  // namespace tabwerk::probe
