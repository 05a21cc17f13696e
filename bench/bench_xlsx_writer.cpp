// How fast the .xlsx writer stores the sheets it has to, as ratios printed
// in one run, the sides alternating round by round:
//
//   1. 250 series x 65,000 time points (the largest Excel 97 sheet a
//      conversion fills): our .xlsx save against our .xls save of the same
//      cells (at most 1.5x), and against libxlsxwriter in its
//      constant-memory mode writing the same cells (at least 5x faster).
//   2. 16 series filling an .xlsx sheet to its last row (1,048,554 time
//      points below 22 rows of head): the save against writing a file of
//      its size followed by fsync, and the peak memory of a process that
//      builds those cells and saves them.
//
// Both sheets as a conversion of an export latest first and one earliest
// first leaves them (see ConversionSheet).
//
// Every save is a real file save into a temporary folder. libxlsxwriter is
// a yardstick only: this program is the one place it is linked.
//
// Usage: bench_xlsx_writer [ROUNDS]   (default 5)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xls/xls_file.h"
#include "spreadsheet/xlsx/xlsx_file.h"

namespace {

using spreadsheet::CellGrid;
using spreadsheet::CellKind;

constexpr std::uint32_t kHeadRows = 22;
const std::vector<std::string> kFormats = {"General", "DD.MM.YYYY hh:mm:ss"};

enum class Order { kLatestFirst, kEarliestFirst };

// A conversion's sheet: a few lines of preamble, then for every series its
// name, a title row, and one row per time point, latest first: the time
// point in column B (a date-time with its format), a reading of every
// series beside it. Built as a conversion of an export in `order` builds
// it: latest first row after row downwards, earliest first each new row
// inserted above the others, which leaves the rows' cells in the opposite
// order in the columns.
CellGrid ConversionSheet(std::uint32_t series, std::uint32_t points, Order order) {
  CellGrid grid(spreadsheet::kXlsxSheetLimits);
  for (std::uint32_t r = 0; r < kHeadRows - 1; ++r) {
    grid.Touch(r, 0).SetText(
        grid.AddText(u"Vorspann Zeile " + std::u16string(1, static_cast<char16_t>(u'A' + r % 26))));
  }
  grid.Touch(kHeadRows - 1, 1).SetText(grid.AddText(u"Zeitpunkt"));
  for (std::uint32_t s = 0; s < series; ++s) {
    grid.Touch(kHeadRows - 1, s + 2)
        .SetText(
            grid.AddText(u"Messwert " + std::u16string(1, static_cast<char16_t>(u'0' + s % 10))));
  }
  for (std::uint32_t p = 0; p < points; ++p) {
    std::uint32_t r = kHeadRows + p;
    double minute = points - p;
    if (order == Order::kEarliestFirst) {
      grid.InsertRow(kHeadRows);
      r = kHeadRows;
      minute = p + 1;
    }
    spreadsheet::Cell& time = grid.Touch(r, 1);
    time.SetDateTime(grid.AddDateTime(40179.0 + minute / 1440.0));
    time.SetFormat(1);
    for (std::uint32_t s = 0; s < series; ++s) {
      grid.Touch(r, s + 2).SetInteger(static_cast<std::int32_t>((p * 7 + s * 13) % 1000));
    }
  }
  return grid;
}

spreadsheet::WorkbookContent BookOf(const CellGrid& grid) {
  return {{{u"Tabelle1", &grid}}, 0, &kFormats};
}

// The same cells through libxlsxwriter, row by row as its constant-memory
// mode demands.
void SaveWithLibxlsxwriter(const CellGrid& grid, const std::string& path) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = nullptr;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Tabelle1");
  lxw_format* date_format = workbook_add_format(book);
  format_set_num_format(date_format, kFormats[1].c_str());
  spreadsheet::RowReader reader(grid);
  for (std::uint32_t r = 0; r < grid.RowExtent(); ++r) {
    const std::span<const spreadsheet::Cell> cells = reader.Row(r);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const spreadsheet::Cell& cell = cells[c];
      const auto column = static_cast<lxw_col_t>(c);
      lxw_format* format = cell.format() != 0 ? date_format : nullptr;
      switch (cell.kind()) {
        case CellKind::Integer:
          worksheet_write_number(sheet, r, column, cell.integer(), format);
          break;
        case CellKind::DateTime:
          worksheet_write_number(sheet, r, column, grid.DateTime(cell.date_time()), format);
          break;
        case CellKind::Text:
          worksheet_write_string(sheet, r, column,
                                 platform::Utf16ToUtf8(grid.Text(cell.text())).c_str(), format);
          break;
        case CellKind::Empty:
          break;
      }
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) {
    std::fprintf(stderr, "libxlsxwriter failed on %s\n", path.c_str());
    std::exit(1);
  }
}

// Writes `size` bytes to a new file and syncs it: what any save of that
// size must at least do.
void WriteAndSync(const std::string& path, std::uintmax_t size) {
  static const std::vector<char> buffer(1 << 20, 'x');
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::uintmax_t left = size; left > 0;) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uintmax_t>(left, buffer.size()));
    if (::write(fd, buffer.data(), piece) < 0) break;
    left -= piece;
  }
  ::fsync(fd);
  ::close(fd);
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Side {
  const char* name;
  std::function<void()> run;
  std::vector<double> seconds = {};
};

// Runs the sides one after the other, `rounds` times, the order turned
// around every round; prints each side's median and its ratio to the first.
void Compare(const char* title, std::vector<Side> sides, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      Side& side = sides[round % 2 == 0 ? i : sides.size() - 1 - i];
      side.seconds.push_back(Seconds(side.run));
    }
  }
  std::printf("%s (median of %d)\n", title, rounds);
  const double first = Median(sides.front().seconds);
  for (const Side& side : sides) {
    const double median = Median(side.seconds);
    std::printf("  %-36s %8.3f s   %6.2fx\n", side.name, median, median / first);
  }
}

long PeakOfChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return usage.ru_maxrss * 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("bench-xlsx-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string xlsx = (folder / "messung.xlsx").string();
  const std::string xls = (folder / "messung.xls").string();
  const std::string yardstick = (folder / "libxlsxwriter.xlsx").string();
  const std::string plain = (folder / "gleich_gross.bin").string();

  // First, while this process is still small: its child's peak is the
  // peak of building the cells and saving them.
  const long peak = PeakOfChild([&] {
    const CellGrid grid =
        ConversionSheet(16, spreadsheet::kXlsxSheetLimits.rows - kHeadRows, Order::kLatestFirst);
    spreadsheet::SaveXlsxFile(BookOf(grid), xlsx);
  });

  for (const Order order : {Order::kLatestFirst, Order::kEarliestFirst}) {
    const char* order_name = order == Order::kLatestFirst ? "latest first" : "earliest first";
    const CellGrid grid = ConversionSheet(250, 65000, order);
    const spreadsheet::WorkbookContent book = BookOf(grid);
    Compare(("250 series x 65,000 time points, " + std::string(order_name)).c_str(),
            {{"ours, .xlsx", [&] { spreadsheet::SaveXlsxFile(book, xlsx); }},
             {"ours, .xls", [&] { spreadsheet::SaveXlsFile(book, xls); }},
             {"libxlsxwriter, constant memory", [&] { SaveWithLibxlsxwriter(grid, yardstick); }}},
            rounds);
    std::printf("  sizes: .xlsx %.1f MB, .xls %.1f MB, libxlsxwriter %.1f MB\n",
                static_cast<double>(fs::file_size(xlsx)) / 1e6,
                static_cast<double>(fs::file_size(xls)) / 1e6,
                static_cast<double>(fs::file_size(yardstick)) / 1e6);
  }
  for (const Order order : {Order::kLatestFirst, Order::kEarliestFirst}) {
    const char* order_name = order == Order::kLatestFirst ? "latest first" : "earliest first";
    const std::uint32_t points = spreadsheet::kXlsxSheetLimits.rows - kHeadRows;
    const CellGrid grid = ConversionSheet(16, points, order);
    const spreadsheet::WorkbookContent book = BookOf(grid);
    spreadsheet::SaveXlsxFile(book, xlsx);
    const std::uintmax_t size = fs::file_size(xlsx);
    Compare(
        ("16 series x 1,048,554 time points to the sheet's last row, " + std::string(order_name))
            .c_str(),
        {{"ours, .xlsx", [&] { spreadsheet::SaveXlsxFile(book, xlsx); }},
         {"a file of its size, fsync", [&] { WriteAndSync(plain, size); }}},
        rounds);
    std::printf("  size: .xlsx %.1f MB\n", static_cast<double>(size) / 1e6);
  }
  std::printf("peak memory building the 16 series' cells and saving them: %.0f MB\n",
              static_cast<double>(peak) / 1e6);
  fs::remove_all(folder);
  return 0;
}
