#pragma once
// The conversion engine: turns one logger export, or several merged, into a
// workbook of one worksheet, all series side by side on one common time
// axis, latest first.
// It drives the spreadsheet application through its automation components
// and reports to its host. The object lives as long as its host, so the
// separator, the first data row and the line number carry over from one
// run to the next.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/host.h"
#include "conversion/input_format.h"
#include "conversion/text_input.h"
#include "conversion/written_time_points.h"
#include "platform/locale.h"
#include "spreadsheet/automation.h"

namespace conversion {

// The conversion state: the fields through which the procedures of a run
// work together, and the two spreadsheet components. They start zero, empty
// or false; a run resets only FFailed and FDateFallback, the rest carries
// over until the run sets it.
struct ConversionState {
  std::unique_ptr<spreadsheet::TExcelApplication> XlsApp;
  spreadsheet::TExcelWorkbook XlsWb;

  platform::Lcid FLcid = 0;
  std::int32_t FSeriesNo = 0;                // the series being read, from 1
  std::int32_t FLineNo = 0;                  // the last input line read, from 1 after the rewind
  std::int32_t FFirstDataRow = 0;            // the first row of the time axis
  std::int32_t FRow = 0;                     // the row cursor on the time axis
  char FSep = '\0';                          // the data lines' separator
  spreadsheet::Worksheet* FSheet = nullptr;  // owned by the application of the last run
  TextInput FInput;
  bool FFailed = false;        // the run's workbook is discarded
  bool FDateFallback = false;  // a time point has the fallback number format
};

// The engine's procedures use the state's fields by their names; its host
// and the tests read them through state().
class ConversionEngine : private ConversionState {
 public:
  explicit ConversionEngine(
      ConversionHost& host,
      spreadsheet::ApplicationFactory start_application = spreadsheet::StartApplication);

  // Converts the host's source file, or merges the files of its merge in
  // their order, and saves the workbook into the host's target directory,
  // or discards it when the run fails. Raises when the
  // spreadsheet application cannot be started or ended, or when the input
  // fails outside the guarded steps; the log then stops where it stopped.
  void RunConversion();

  // Releases the spreadsheet application component, quitting an
  // application that is still attached. A later run makes a new one.
  void ReleaseApplication();

  // True when the last run saved its workbook.
  bool last_run_saved() const { return last_run_saved_; }

  // The conversion state, read-only: what the last run left, which the next
  // one starts from.
  const ConversionState& state() const { return *this; }
  // True while the spreadsheet application component is attached to an
  // application.
  bool application_connected() const { return XlsApp && XlsApp->connected(); }

 private:
  // The read error of the guarded steps: the box, the reason line when
  // `reason` is given, the log line; the input is closed.
  void ReportUnreadableSource(const std::string& reason);
  void OpenWorkbook();
  void CloseWorkbook();
  // The target's path in the host's target directory.
  std::string TargetPath(const char* extension) const;
  // Scans and reads the file sources_[source_index_]; false when it could
  // not be read, which ends the run.
  bool ReadSource();
  void ScanPreamble();
  // Puts a preamble row below the rows above it: into the empty sheet for
  // the first file, inserted above the info rows for a later one.
  void AddPreambleRow(std::int32_t row, std::u16string_view text);
  bool ReadSeries();
  void ReadNextNonBlankLine(std::string_view& line);
  void ReadHeaderLine(std::string_view line);
  // The column of an earlier file that the series of `fields` continues.
  std::optional<std::int32_t> ContinuedColumn(const HeaderFields& fields);
  // Gives the series of `fields` a column of its own, its info row and
  // title.
  void OpenColumn(const HeaderFields& fields);
  [[gnu::always_inline]] void ProcessDataLine(std::string_view line);
  // Puts FRow on the first axis row not later than t, searching by halves.
  void SeekTimePoint(double t);
  // Puts t on the time axis and FRow on its row; true when the axis had it
  // already.
  [[gnu::always_inline]] bool PlaceTimestamp(double t);
  void InsertSheetRow(std::int32_t row);
  // Adds the chart sheet of the run's series to the run's workbook.
  void AddChart(spreadsheet::Workbook& book);

  // Always inlined, as the cell operations they call: they run for every
  // reading.
  [[gnu::always_inline]] spreadsheet::Range Cell(std::int32_t row, std::int32_t column);
  // The readings' column of series FSeriesNo.
  [[gnu::always_inline]] std::int32_t SeriesColumn() const;
  // A cell of the time axis column as the placement reads it: its number,
  // or, when it holds none, a value below every time point, so that an
  // empty row is earlier also than a time point before 1900 (below 1).
  struct AxisCell {
    double value = -std::numeric_limits<double>::infinity();
    bool holds_number = false;
  };
  [[gnu::always_inline]] AxisCell ReadAxisCell(std::int32_t row);
  std::string_view ReadLine();
  void ShowProgress();
  // The share of the run's bytes read: of all its files in a merge.
  void ReportProgress();

  // The readings of one series that later data lines of it replaced, each
  // overwrite counted, also one with an equal reading.
  struct ReplacedReadings {
    std::size_t source;  // the index of its file
    std::int32_t series_no;
    std::string name;  // as the header gives it, in Windows-1252
    std::uint64_t count;
    DataFields first;  // the data line that replaced the first of them
  };
  // Counts the overwrite of series FSeriesNo's reading by the data line `f`.
  void NoteReplacedReading(const DataFields& f);
  static std::string ReplacedReadingsHint(const ReplacedReadings& series);
  // Counts what the data line `f` at time point t does to the reading
  // `held` that its cell holds: a repeat within its file, or an overlap
  // with an earlier file.
  void NoteHeldReading(const DataFields& f, double t, const spreadsheet::CellValue& held);

  // One input file of the run, with what its hints need after the reading.
  struct Source {
    std::string path;  // as the host gives it
    std::string name;  // without its folder
    bool empty = false;
    bool begins_as_utf16 = false;  // its first bytes are a UTF-16 byte order mark
    std::optional<TextInput::CtrlZEnd> ctrl_z;
    std::uint64_t equal_overlaps = 0;      // readings of earlier files it read again
    std::uint64_t different_overlaps = 0;  // readings of earlier files it replaced
  };
  // A hint about the file sources_[index]; in a merge it names the file.
  std::string SourceHint(std::size_t index, std::string_view hint) const;
  // The hints of each file and of the overlaps, in file order.
  void AddSourceHints();
  static std::string OverlapHint(const Source& source);

  // A series' header as continuation compares it: name and description.
  using HeaderKey = std::pair<std::string, std::string>;
  // A column of the sheet's series, opened by the first series read into it.
  struct SheetColumn {
    std::size_t source;  // the index of the file whose series opened it
  };

  ConversionHost& host_;
  spreadsheet::ApplicationFactory start_application_;
  ReadingForm reading_form_ = ReadingForm::Integer;

  bool last_run_saved_ = false;
  RunOptions options_;            // asked of the host when the run starts
  bool sheet_full_ = false;       // a series found no room left on the sheet
  bool chart_cut_ = false;        // the chart shows only the first of the series
  bool series_error_ = false;     // a series error stopped the reading
  bool merging_ = false;          // the run merges the host's merge files
  std::string workbook_name_;     // of a merge, as the host gives it
  std::vector<Source> sources_;   // the run's files, in reading order
  std::size_t source_index_ = 0;  // the file being read
  // For the progress of a merge: the bytes of the files read before the one
  // being read, and the sizes of those after it when the run started.
  std::uint64_t bytes_before_ = 0;
  std::uint64_t bytes_after_ = 0;
  std::vector<SheetColumn> columns_;  // the series' columns, from the first on
  // The columns opened by each header, in column order; and how often the
  // file being read had each header so far.
  std::map<HeaderKey, std::vector<std::int32_t>> columns_by_header_;
  std::map<HeaderKey, std::size_t> headers_in_source_;
  std::set<std::u16string> titles_;         // of a merge's columns
  std::int32_t series_column_ = 0;          // the readings' column of series FSeriesNo
  bool continues_column_ = false;           // series FSeriesNo continues an earlier file's column
  WrittenTimePoints written_;               // the time points series FSeriesNo wrote, when it does
  bool seek_pending_ = false;               // the series' first data line seeks its axis row
  std::int32_t preamble_end_ = 0;           // the last preamble row
  std::int32_t axis_points_ = 0;            // the time points on the axis
  std::string series_name_;                 // the name of series FSeriesNo, from its header
  std::vector<ReplacedReadings> replaced_;  // in series order, only series with any
  std::string status_prefix_;               // "<file name>,  Zeile " of the current run
  std::string status_text_;                 // reused for every progress update
  std::string source_file_;                 // the input of the current run
  std::string unquoted_;                    // a line with its double quotes removed
  TimePointMaker time_points_;
};

}  // namespace conversion
