#pragma once
// The conversion engine: turns one logger export into a workbook of one
// worksheet, all series side by side on one common time axis, latest first.
// It drives the spreadsheet application through its automation components
// and reports to its host. The object lives as long as its host, so the
// separator, the first data row and the line number carry over from one
// run to the next.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/host.h"
#include "conversion/input_format.h"
#include "conversion/text_input.h"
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

  // Converts the host's source file and saves the workbook into the host's
  // target directory, or discards it when the run fails. Raises when the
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
  void ScanPreamble();
  bool ReadSeries();
  void ReadNextNonBlankLine(std::string_view& line);
  void ReadHeaderLine(std::string_view line);
  void ProcessDataLine(std::string_view line);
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

  // The readings of one series that later data lines of it replaced, each
  // overwrite counted, also one with an equal reading.
  struct ReplacedReadings {
    std::int32_t series_no;
    std::string name;  // as the header gives it, in Windows-1252
    std::uint64_t count;
    DataFields first;  // the data line that replaced the first of them
  };
  // Counts the overwrite of series FSeriesNo's reading by the data line `f`.
  void NoteReplacedReading(const DataFields& f);
  static std::string ReplacedReadingsHint(const ReplacedReadings& series);

  ConversionHost& host_;
  spreadsheet::ApplicationFactory start_application_;
  ReadingForm reading_form_ = ReadingForm::Integer;

  bool last_run_saved_ = false;
  RunOptions options_;                      // asked of the host when the run starts
  bool sheet_full_ = false;                 // a series found no room left on the sheet
  std::int32_t series_read_ = 0;            // the series whose header the run has read
  bool chart_cut_ = false;                  // the chart shows only the first of the series
  bool begins_as_utf16_ = false;            // the input's first bytes are a UTF-16 byte order mark
  bool series_error_ = false;               // a series error stopped the reading
  std::string series_name_;                 // the name of series FSeriesNo, from its header
  std::vector<ReplacedReadings> replaced_;  // in series order, only series with any
  std::string status_prefix_;               // "<file name>,  Zeile " of the current run
  std::string status_text_;                 // reused for every progress update
  std::string source_file_;                 // the input of the current run
  std::string unquoted_;                    // a line with its double quotes removed
  TimePointMaker time_points_;
};

}  // namespace conversion
