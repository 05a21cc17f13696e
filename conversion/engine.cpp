#include "conversion/engine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "conversion/input_format.h"
#include "platform/fail_points.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "platform/same_file.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/save/save_error.h"

namespace conversion {
namespace {

// The program's own texts, exactly as the user sees them.
constexpr const char* kLogStart = "Start ...";
constexpr const char* kLogDone = "fertig.";
constexpr const char* kLogDateHint = "Hinweis: Formatierung der Datumsangaben prüfen !";
constexpr const char* kLogTooManyLines =
    "Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen vor den Daten)";
constexpr const char* kLogNoReadings =
    "Die Datenquelle scheint nicht korrekt lesbar zu sein. (keine Messwerte gefunden)";
constexpr const char* kReadErrorBox =
    "Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon auf ?";
constexpr const char* kLogReadError =
    "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?";
constexpr const char* kSeriesErrorBox =
    "Fehler beim Lesen einer Messwertreihe\n\noder\n\nExcel zusätzlich geöffnet.";
constexpr const char* kLogXlsSaved = "xls-Datei gespeichert.";
constexpr const char* kLogXlsNotSaved = "xls-Datei nicht gespeichert.";
constexpr const char* kLogXlsDiscarded = "xls-Datei wegen Fehler nicht gespeichert.";
constexpr const char* kLogXlsSheetFull =
    "Das Arbeitsblatt ist voll: Excel 97 fasst 65.536 Zeilen und 256 Spalten. "
    "Größere Exporte als .xlsx speichern (";
constexpr const char* kLogXlsxSaved = "xlsx-Datei gespeichert.";
constexpr const char* kLogXlsxNotSaved = "xlsx-Datei nicht gespeichert.";
constexpr const char* kLogXlsxDiscarded = "xlsx-Datei wegen Fehler nicht gespeichert.";
constexpr const char* kLogXlsxSheetFull =
    "Das Arbeitsblatt ist voll: eine .xlsx-Arbeitsmappe fasst 1.048.576 Zeilen und 16.384 "
    "Spalten.";
const std::string kLogChartCut = "Hinweis: das Diagramm zeigt die ersten " +
                                 std::to_string(spreadsheet::kMaxChartSeries) + " Messreihen.";
constexpr const char* kLogChartXlsxOnly =
    "Hinweis: ein Diagramm gibt es nur in .xlsx-Arbeitsmappen.";
constexpr const char* kLogEmptyFile = "Hinweis: die Datei ist leer.";
constexpr const char* kLogUtf16 =
    "Hinweis: die Datei ist als UTF-16 (Unicode) gespeichert; gelesen werden Exporte in "
    "Windows-1252 (ANSI).";
constexpr const char* kLogOverlap = " überschneidet sich mit früheren Dateien: ";
constexpr const char* kHintStart = "Hinweis: ";
constexpr std::u16string_view kChartSheetName = u"Diagramm";
constexpr const char* kStatusLine = ",  Zeile ";
constexpr std::u16string_view kTimeAxisTitle = u"Zeitpunkt";
constexpr const char* kDateFormat = "TT.MM.JJJJ HH:MM:SS";
constexpr const char* kDateFormatFallback = "dd/mm/yyyy hh:mm:ss";

// What the workbook format decides: the application's file format (and so
// the sheet's rows and columns), the target's extension and the log lines
// of the save.
struct FormatTexts {
  int file_format;
  const char* extension;
  const char* saved;
  const char* not_saved;
  const char* discarded;
};

constexpr FormatTexts kXlsTexts{spreadsheet::kXlWorkbookNormal, ".xls", kLogXlsSaved,
                                kLogXlsNotSaved, kLogXlsDiscarded};
constexpr FormatTexts kXlsxTexts{spreadsheet::kXlOpenXMLWorkbook, ".xlsx", kLogXlsxSaved,
                                 kLogXlsxNotSaved, kLogXlsxDiscarded};

const FormatTexts& TextsOf(WorkbookFormat format) {
  return format == WorkbookFormat::Xlsx ? kXlsxTexts : kXlsTexts;
}

constexpr const char* kMarker = ".trep";
constexpr int kMaxMarkerLine = 100;

// The worksheet's layout. Column 1 holds the preamble lines and the series'
// names, column 2 the series' descriptions and the time axis, and series s
// has its readings in column s + 2. The rows of a series header are counted
// up from the first data row, which every header moves down by one.
constexpr std::int32_t kTextColumn = 1;         // preamble lines and series' names
constexpr std::int32_t kDescriptionColumn = 2;  // beside the name in the info row
constexpr std::int32_t kTimeColumn = 2;         // the time axis, "Zeitpunkt" on top
constexpr std::int32_t kFirstSeriesColumn = 3;  // the column of series 1
constexpr std::int32_t kSourceColumn = 3;       // in a merge, the info row's file
constexpr std::int32_t kTitleRowAbove = 1;      // the column-title row: FFirstDataRow - 1
constexpr std::int32_t kInfoRowAbove = 3;       // the newest series' info row: FFirstDataRow - 3

// Line numbers count on past the 32-bit range without undefined behaviour.
void Increment(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

// A count with its digits grouped by "." in threes, as the log writes
// counts: 1.234.
std::string Grouped(std::uint64_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ".");
  return digits;
}

// The two byte order marks of UTF-16 that begin a file.
bool BeginsAsUtf16(std::string_view first_line) {
  return first_line.starts_with("\xFF\xFE") || first_line.starts_with("\xFE\xFF");
}

std::string CtrlZHint(const TextInput::CtrlZEnd& end) {
  return "Hinweis: die Datei endet in Zeile " + Grouped(end.line) +
         " an einem Strg-Z (Zeichen 26); " +
         (end.bytes_after == 1 ? std::string("1 Byte danach wurde nicht gelesen.")
                               : Grouped(end.bytes_after) + " Bytes danach wurden nicht gelesen.");
}

// "1 Messwert" or "N Messwerte", grouped.
std::string Readings(std::uint64_t count) {
  return count == 1 ? std::string("1 Messwert") : Grouped(count) + " Messwerte";
}

// TT.MM.JJJJ hh:mm:ss of a data line's time point.
std::string TimePointText(const DataFields& f) {
  char text[80];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", f.day, f.month, f.year + 2000,
                f.hour, f.minute, f.second);
  return text;
}

// The size of the regular file `path`, 0 when it cannot be opened: its own
// reading then reports why.
std::uint64_t SizeOf(const std::string& path) {
  const platform::OpenedFile file = platform::OpenRegularFileForReading(path);
  if (file.fd < 0) return 0;
  platform::CloseFile(file.fd);
  return file.size;
}

std::size_t Position(std::string_view text, char c) {
  const std::size_t found = text.find(c);
  return found == std::string_view::npos ? 0 : found + 1;
}

// Raises the series error for an invalid data line.
[[noreturn, gnu::cold]] void ThrowDataLineError() { throw DataLineError(); }

}  // namespace

ConversionEngine::ConversionEngine(ConversionHost& host,
                                   spreadsheet::ApplicationFactory start_application)
    : host_(host), start_application_(std::move(start_application)) {}

void ConversionEngine::ReleaseApplication() { XlsApp.reset(); }

// ---- the run ----

void ConversionEngine::RunConversion() {
  options_ = host_.Options();
  reading_form_ = options_.decimals ? ReadingForm::Decimals : ReadingForm::Integer;
  sheet_full_ = false;
  chart_cut_ = false;
  last_run_saved_ = false;
  series_error_ = false;
  replaced_.clear();
  columns_.clear();
  columns_by_header_.clear();
  titles_.clear();
  axis_points_ = 0;
  host_.AddLogLine("");
  host_.AddLogLine(kLogStart);
  FFailed = false;
  FDateFallback = false;

  OpenWorkbook();

  const std::optional<MergeRequest> merge = host_.Merge();
  merging_ = merge.has_value();
  if (merging_) workbook_name_ = merge->workbook_name;
  const std::vector<std::string> paths =
      merging_ ? merge->source_files : std::vector<std::string>{host_.SourceFile()};
  sources_.assign(paths.size(), Source{});
  for (std::size_t i = 0; i < paths.size(); ++i) {
    sources_[i].path = paths[i];
    sources_[i].name = platform::ExtractFileName(paths[i]);
  }
  bytes_before_ = 0;
  bytes_after_ = 0;
  std::vector<std::uint64_t> sizes(sources_.size());
  if (merging_) {
    for (std::size_t i = 0; i < sources_.size(); ++i) sizes[i] = SizeOf(sources_[i].path);
    for (std::size_t i = 1; i < sources_.size(); ++i) bytes_after_ += sizes[i];
  }
  for (source_index_ = 0; source_index_ < sources_.size(); ++source_index_) {
    if (source_index_ > 0) bytes_after_ -= sizes[source_index_];
    if (merging_) {
      host_.AddLogLine("Datei " + std::to_string(source_index_ + 1) + " von " +
                       std::to_string(sources_.size()) + ": " + sources_[source_index_].path);
    }
    if (!ReadSource()) return;
    // A file that fails fails the run: the files after it are not read.
    if (FFailed) break;
  }

  host_.SetStatusText("");
  CloseWorkbook();
  if (FDateFallback) host_.AddLogLine(kLogDateHint);
  if (options_.chart && last_run_saved_) {
    if (options_.format != WorkbookFormat::Xlsx) host_.AddLogLine(kLogChartXlsxOnly);
    if (chart_cut_) host_.AddLogLine(kLogChartCut);
  }
  AddSourceHints();
  host_.AddLogLine(kLogDone);
}

bool ConversionEngine::ReadSource() {
  Source& source = sources_[source_index_];
  try {
    source_file_ = source.path;
    status_prefix_ = source.name + kStatusLine;
    FInput.Open(source_file_);
    ScanPreamble();
  } catch (const InputError& error) {
    // The file itself could not be opened, reopened or read: the log says why.
    ReportUnreadableSource(error.what());
    return false;
  } catch (...) {
    // A preamble the sheet cannot take: no fault of the file to name.
    ReportUnreadableSource("");
    return false;
  }

  FSeriesNo = 1;
  headers_in_source_.clear();
  bool stop = false;
  do {
    stop = ReadSeries();
    ++FSeriesNo;
  } while (!stop);

  ReportProgress();  // where the reading ended
  bytes_before_ += FInput.Size();
  source.empty = FInput.Size() == 0;
  // A series error stops the reading wherever it is: no end to speak of.
  if (!series_error_) source.ctrl_z = FInput.EndAtCtrlZ();
  FInput.Close();
  return true;
}

// What the reading rules dropped or could not read, file by file; then, in
// a run that saved, the readings that later ones replaced and the overlaps.
void ConversionEngine::AddSourceHints() {
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const Source& source = sources_[i];
    if (source.empty) host_.AddLogLine(SourceHint(i, kLogEmptyFile));
    if (source.begins_as_utf16) host_.AddLogLine(SourceHint(i, kLogUtf16));
    if (source.ctrl_z && source.ctrl_z->bytes_after > 0)
      host_.AddLogLine(SourceHint(i, CtrlZHint(*source.ctrl_z)));
    if (!last_run_saved_) continue;
    for (const ReplacedReadings& series : replaced_) {
      if (series.source == i) host_.AddLogLine(SourceHint(i, ReplacedReadingsHint(series)));
    }
  }
  if (!last_run_saved_) return;
  for (const Source& source : sources_) {
    if (source.equal_overlaps + source.different_overlaps > 0)
      host_.AddLogLine(OverlapHint(source));
  }
}

std::string ConversionEngine::SourceHint(std::size_t index, std::string_view hint) const {
  std::string text(hint);
  if (merging_) text.insert(std::string_view(kHintStart).size(), sources_[index].name + ": ");
  return text;
}

std::string ConversionEngine::OverlapHint(const Source& source) {
  std::string hint = kHintStart + source.name + kLogOverlap;
  if (source.equal_overlaps > 0) hint += Readings(source.equal_overlaps) + " gleich";
  if (source.different_overlaps == 0) return hint + ".";
  hint += source.equal_overlaps > 0 ? ", " + Grouped(source.different_overlaps)
                                    : Readings(source.different_overlaps);
  return hint + " verschieden (es gilt der Messwert aus " + source.name + ").";
}

std::string ConversionEngine::ReplacedReadingsHint(const ReplacedReadings& series) {
  const std::string name = platform::Utf16ToUtf8(platform::Windows1252ToUtf16(series.name));
  std::string hint = "Hinweis: in Messreihe " + std::to_string(series.series_no);
  if (!name.empty()) hint += " (" + name + ")";
  if (series.count == 1) {
    return hint + " wurde 1 Messwert durch einen später gelesenen mit demselben Zeitpunkt " +
           "ersetzt (" + TimePointText(series.first) + ").";
  }
  return hint + " wurden " + Grouped(series.count) +
         " Messwerte durch später gelesene mit demselben Zeitpunkt ersetzt (zuerst " +
         TimePointText(series.first) + ").";
}

void ConversionEngine::ReportUnreadableSource(const std::string& reason) {
  host_.ShowMessage(kReadErrorBox);
  if (!reason.empty()) host_.AddReasonLine(reason);
  host_.AddLogLine(kLogReadError);
  try {
    FInput.Close();  // nothing reads it before the next run opens it anew
  } catch (...) {
  }
}

// ---- the workbook ----

void ConversionEngine::OpenWorkbook() {
  FLcid = platform::GetUserDefaultLCID();
  if (!XlsApp) {
    // A component released by an earlier close is made anew.
    XlsApp = std::make_unique<spreadsheet::TExcelApplication>(
        spreadsheet::TExcelApplication::Settings{spreadsheet::ConnectKind::NewInstance,
                                                 /*auto_quit=*/true, /*auto_connect=*/false},
        start_application_);
  }
  XlsApp->Connect();
  spreadsheet::Application& app = XlsApp->application();
  // The new workbook's sheets get the rows and columns of the run's format.
  app.SetDefaultSaveFormat(TextsOf(options_.format).file_format);
  // User control and the locale id are part of the program's fixed sequence
  // of spreadsheet calls and have no effect here: the stand-in only notes
  // user control, and it ignores FLcid, which goes with every call that takes
  // a locale (its language follows the user's locale from its start).
  app.SetUserControl(true);
  app.AddWorkbook(FLcid);
  XlsWb.ConnectTo(app.ActiveWorkbook());
  // The new workbook is reduced to one sheet, its last. The alerts go off
  // around each delete so that the application would not stop to ask; the
  // stand-in never asks, and nothing a run leaves shows the switch.
  int sheets = XlsWb.workbook().SheetsCount();
  while (sheets > 1) {
    app.SetDisplayAlerts(false, FLcid);
    XlsWb.workbook().ActiveSheet(FLcid).Delete(FLcid);
    sheets = XlsWb.workbook().SheetsCount();
    app.SetDisplayAlerts(true, FLcid);
  }
  FSheet = &app.ActiveSheet();
}

void ConversionEngine::CloseWorkbook() {
  const FormatTexts& texts = TextsOf(options_.format);
  if (FFailed) {
    try {
      XlsApp->application().ActiveWorkbook().SetSaved(true, FLcid);
    } catch (...) {
      // Ending the application drops the workbook all the same.
    }
    if (sheet_full_) {
      host_.AddLogLine(options_.format == WorkbookFormat::Xlsx
                           ? std::string(kLogXlsxSheetFull)
                           : kLogXlsSheetFull + host_.FormatChoice() + ").");
    }
    host_.AddLogLine(texts.discarded);
  } else {
    spreadsheet::SaveAsArguments arguments;
    arguments.filename = TargetPath(texts.extension);
    arguments.file_format = texts.file_format;
    try {
      // An export named like its workbook would be replaced by it.
      for (const Source& source : sources_) {
        if (platform::SameFile(source.path, arguments.filename)) {
          spreadsheet::save::ThrowSaveError(arguments.filename,
                                            spreadsheet::save::kSourceItselfReason);
        }
      }
      spreadsheet::Workbook& book = XlsApp->application().ActiveWorkbook();
      if (options_.chart && options_.format == WorkbookFormat::Xlsx) AddChart(book);
      book.SaveAs(arguments, FLcid);
      host_.AddLogLine(texts.saved);
      last_run_saved_ = true;
    } catch (const spreadsheet::SaveError& error) {
      host_.AddReasonLine(error.what());
      host_.AddLogLine(texts.not_saved);
    } catch (...) {
      host_.AddLogLine(texts.not_saved);
    }
  }
  XlsApp->Disconnect();
}

std::string ConversionEngine::TargetPath(const char* extension) const {
  std::string name;
  if (merging_) {
    // A name that ends in the extension already keeps it as it is.
    const bool has_extension = platform::AsciiLowerCase(platform::ExtractFileExt(workbook_name_)) ==
                               std::string_view(extension);
    name = has_extension ? workbook_name_ : workbook_name_ + extension;
  } else {
    // The target name comes from the host's source file, asked for a second
    // time here by the fixed sequence; it is still the run's input, since no
    // file can be chosen while a run is under way.
    name = platform::ExtractFileName(platform::ChangeFileExt(host_.SourceFile(), extension));
  }
  return platform::JoinWithSeparator(host_.TargetDir(), name);
}

void ConversionEngine::AddChart(spreadsheet::Workbook& book) {
  // The time axis runs from the first data row down to its last time point;
  // an axis without any time point gives the chart the first data row.
  const auto sheet_rows = static_cast<std::int32_t>(FSheet->grid().limits().rows);
  std::int32_t last_row = FFirstDataRow;
  while (last_row < sheet_rows && ReadAxisCell(last_row + 1).holds_number) ++last_row;
  const std::int32_t title_row = FFirstDataRow - kTitleRowAbove;
  const auto range = [this](std::int32_t first_row, std::int32_t last, std::int32_t column) {
    return spreadsheet::Range(*FSheet, static_cast<std::uint32_t>(first_row),
                              static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(last),
                              static_cast<std::uint32_t>(column));
  };

  spreadsheet::ChartSheetDescription chart;
  chart.name = kChartSheetName;
  // No number format given: the x axis takes the time points' own.
  const auto shown =
      static_cast<std::int32_t>(std::min(columns_.size(), spreadsheet::kMaxChartSeries));
  chart_cut_ = columns_.size() > static_cast<std::size_t>(shown);
  for (std::int32_t s = 0; s < shown; ++s) {
    const std::int32_t column = kFirstSeriesColumn + s;
    chart.series.push_back({range(title_row, title_row, column),
                            range(FFirstDataRow, last_row, kTimeColumn),
                            range(FFirstDataRow, last_row, column)});
  }
  book.AddChartSheet(chart, FLcid);
}

// ---- the preamble ----

void ConversionEngine::ScanPreamble() {
  std::string_view line;
  std::int64_t count = 0;

  // The marker line must be among the first lines.
  for (;;) {
    line = FInput.ReadLine();
    ++count;
    if (count == 1) sources_[source_index_].begins_as_utf16 = BeginsAsUtf16(line);
    if (count > kMaxMarkerLine) {
      host_.AddLogLine(kLogTooManyLines);
      FFailed = true;
      return;
    }
    if (line.find(kMarker) != std::string::npos) break;
  }

  // The separator line is the first after it with "," or ";".
  for (;;) {
    if (FInput.AtEnd()) {
      host_.AddLogLine(kLogNoReadings);
      FFailed = true;
      return;
    }
    line = FInput.ReadLine();
    ++count;
    unquoted_ = RemoveQuotes(line);
    if (unquoted_.find_first_of(",;") != std::string::npos) break;
  }
  const std::int64_t separator_line = count;

  // The number before the first "," or ";" decides the separator; text that
  // is no number means ";", and the test of ";" is then not made.
  const std::string_view text = unquoted_;
  const std::size_t comma = Position(text, ',');
  const std::size_t semicolon = Position(text, ';');
  std::int32_t number = 0;
  bool is_number = true;
  if (comma > 0) {
    is_number = ReadInteger(text.substr(0, comma - 1), number);
    if (is_number && number > 0) FSep = ',';
  }
  if (is_number && semicolon > 0) {
    is_number = ReadInteger(text.substr(0, semicolon - 1), number);
    if (is_number && number > 0) FSep = ';';
  }
  if (!is_number) FSep = ';';

  FInput.Close();
  FLineNo = 0;
  // Another program may change or remove the input right here; a test
  // build's fault action does so.
  TABWERK_FAIL_POINT(kInputReopen, "reopen", );
  FInput.Open(source_file_);

  // Lines 1 to S - 2 (S: the separator line's number) become the preamble
  // rows; line S - 1 is the first that the series reader reads. A later
  // file of a merge puts its name and its preamble rows below those of the
  // files before it.
  const std::int32_t first_row = source_index_ == 0 ? 1 : preamble_end_ + 1;
  std::int32_t row = first_row;
  if (source_index_ > 0) {
    const std::string name_row =
        "Datei " + std::to_string(source_index_ + 1) + ": " + sources_[source_index_].name;
    AddPreambleRow(row++, platform::Utf8ToUtf16(name_row));
  }
  for (std::int64_t r = 1; r <= separator_line - 2; ++r) {
    line = FInput.ReadLine();
    Increment(FLineNo);
    AddPreambleRow(row++, platform::Windows1252ToUtf16(line));
  }
  preamble_end_ = row - 1;
  // The first header moves the first data row on to S + 3, and puts its
  // info row at S, below the empty row S - 1.
  if (source_index_ == 0) FFirstDataRow = static_cast<std::int32_t>(separator_line + 2);
}

void ConversionEngine::AddPreambleRow(std::int32_t row, std::u16string_view text) {
  if (source_index_ > 0) {
    InsertSheetRow(row);
    ++FFirstDataRow;
  }
  Cell(row, kTextColumn).SetValue(text);
}

// ---- the series ----

std::string_view ConversionEngine::ReadLine() {
  const std::string_view line = FInput.ReadLine();
  Increment(FLineNo);
  return line;
}

void ConversionEngine::ReadNextNonBlankLine(std::string_view& line) {
  do {
    line = ReadLine();
    if (!IsBlankLine(line)) return;
  } while (!FInput.AtEnd());
  line = {};  // blank, and the end test may have moved the input's buffer under it
}

bool ConversionEngine::ReadSeries() {
  std::string_view line;
  ReadNextNonBlankLine(line);
  FRow = FFirstDataRow;
  bool header = true;
  try {
    while (!IsBlankLine(line)) {
      if (FLineNo % 10 == 0) ShowProgress();
      if (header) {
        ReadHeaderLine(line);
        header = false;
      } else {
        ProcessDataLine(line);
      }
      line = ReadLine();
    }
    return FInput.AtEnd();
  } catch (const spreadsheet::SheetFullError&) {
    sheet_full_ = true;
    host_.ShowMessage(kSeriesErrorBox);
    FFailed = true;
    series_error_ = true;
    return true;
  } catch (...) {
    host_.ShowMessage(kSeriesErrorBox);
    FFailed = true;
    series_error_ = true;
    return true;
  }
}

void ConversionEngine::ReportProgress() {
  host_.SetProgress(bytes_before_ + FInput.BytesRead(),
                    bytes_before_ + FInput.Size() + bytes_after_);
}

void ConversionEngine::ShowProgress() {
  status_text_ = status_prefix_;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, FLineNo).ptr;
  status_text_.append(digits, end);
  ReportProgress();
  host_.SetStatusText(status_text_);
  host_.ProcessMessages();
}

void ConversionEngine::ReadHeaderLine(std::string_view line) {
  const HeaderFields fields = SplitHeaderLine(RemoveQuotes(line));
  series_name_ = fields.name;
  seek_pending_ = merging_;
  const std::optional<std::int32_t> continued = ContinuedColumn(fields);
  continues_column_ = continued.has_value();
  if (continues_column_) {
    series_column_ = *continued;
    written_.Clear();
    return;
  }
  OpenColumn(fields);
}

std::optional<std::int32_t> ConversionEngine::ContinuedColumn(const HeaderFields& fields) {
  if (!merging_) return std::nullopt;
  HeaderKey key{fields.name, fields.description};
  const std::size_t k = headers_in_source_[key]++;
  std::vector<std::int32_t>& columns = columns_by_header_[key];
  // The k-th such series of a file continues the k-th such column that an
  // earlier file opened.
  const bool continues =
      options_.continue_series && k < columns.size() &&
      columns_[static_cast<std::size_t>(columns[k] - kFirstSeriesColumn)].source < source_index_;
  if (continues) return columns[k];
  columns.push_back(static_cast<std::int32_t>(columns_.size()) + kFirstSeriesColumn);
  return std::nullopt;
}

void ConversionEngine::OpenColumn(const HeaderFields& fields) {
  // The row inserted at the column-title row moves it and the time axis down
  // by one and becomes the empty row above them; the empty row before it
  // becomes the new series' info row.
  InsertSheetRow(FFirstDataRow - kTitleRowAbove);
  ++FFirstDataRow;
  ++FRow;
  const std::int32_t title_row = FFirstDataRow - kTitleRowAbove;
  const std::int32_t info_row = FFirstDataRow - kInfoRowAbove;
  series_column_ = static_cast<std::int32_t>(columns_.size()) + kFirstSeriesColumn;
  const bool first_column = columns_.empty();
  columns_.push_back({source_index_});
  if (first_column) Cell(title_row, kTimeColumn).SetValue(kTimeAxisTitle);
  const std::u16string name = platform::Windows1252ToUtf16(fields.name);
  if (merging_) {
    // A later file's column whose name is a title already takes the file's
    // name without its extension after it.
    std::u16string title = name;
    if (source_index_ > 0 && titles_.contains(name)) {
      const std::string& file = sources_[source_index_].name;
      title += u" (" + platform::Utf8ToUtf16(platform::ChangeFileExt(file, "")) + u")";
    }
    titles_.insert(title);
    Cell(title_row, SeriesColumn()).SetValue(title);
  } else {
    Cell(title_row, SeriesColumn()).SetValue(name);
  }
  Cell(info_row, kTextColumn).SetValue(name);
  if (fields.has_split)
    Cell(info_row, kDescriptionColumn).SetValue(platform::Windows1252ToUtf16(fields.description));
  if (merging_) {
    Cell(info_row, kSourceColumn).SetValue(platform::Utf8ToUtf16(sources_[source_index_].name));
  }
}

inline void ConversionEngine::ProcessDataLine(std::string_view line) {
  DataFields f{};
  if (!ReadDataLine(line, FSep, f, unquoted_, reading_form_)) {
    ThrowDataLineError();
  }
  // The index is not used.

  const std::optional<double> t =
      time_points_.Make(std::int64_t{f.year} + 2000, f.month, f.day, f.hour, f.minute, f.second);
  if (!t) ThrowDataLineError();

  if (seek_pending_) [[unlikely]] {
    SeekTimePoint(*t);
    seek_pending_ = false;
  }
  const bool on_axis = PlaceTimestamp(*t);
  const spreadsheet::Range cell = Cell(FRow, SeriesColumn());
  // Only a row that had the time point already can hold a reading of it.
  // The cell is read whole only when it holds something.
  if (on_axis && !cell.Value().IsEmpty()) [[unlikely]] {
    NoteHeldReading(f, *t, cell.Value());
  }
  if (continues_column_) written_.Add(*t);
  // With decimals every reading is a number, whether it has any or not.
  if (reading_form_ == ReadingForm::Decimals) {
    cell.SetValue(f.value);
  } else {
    cell.SetValue(f.reading);
  }
  // A reading in the first data row moves the cursor one row down, a step of
  // the series reader's fixed sequence. The next placement finds the same
  // row either way; the step changes only which cells its search reads.
  if (FRow == FFirstDataRow) ++FRow;
}

void ConversionEngine::SeekTimePoint(double t) {
  // The axis runs from the first data row down, latest first, without a gap.
  std::int32_t first = FFirstDataRow;
  std::int32_t past = FFirstDataRow + axis_points_;
  while (first < past) {
    const std::int32_t middle = first + (past - first) / 2;
    if (ReadAxisCell(middle).value > t) {
      first = middle + 1;
    } else {
      past = middle;
    }
  }
  FRow = first;
}

// ---- the time axis ----

inline spreadsheet::Range ConversionEngine::Cell(std::int32_t row, std::int32_t column) {
  return FSheet->Cells().Item(row, column);
}

inline std::int32_t ConversionEngine::SeriesColumn() const { return series_column_; }

inline ConversionEngine::AxisCell ConversionEngine::ReadAxisCell(std::int32_t row) {
  const spreadsheet::CellValue value = Cell(row, kTimeColumn).Value();
  if (!value.IsNumber()) return AxisCell{};
  return AxisCell{value.Number(), true};
}

void ConversionEngine::NoteReplacedReading(const DataFields& f) {
  if (replaced_.empty() || replaced_.back().series_no != FSeriesNo ||
      replaced_.back().source != source_index_) {
    replaced_.push_back({source_index_, FSeriesNo, series_name_, 0, f});
  }
  ++replaced_.back().count;
}

void ConversionEngine::NoteHeldReading(const DataFields& f, double t,
                                       const spreadsheet::CellValue& held) {
  // Of one file only one series writes into a column: a reading it did not
  // write itself is an earlier file's.
  if (!continues_column_ || written_.Contains(t)) {
    NoteReplacedReading(f);
    return;
  }
  const double reading = reading_form_ == ReadingForm::Decimals ? f.value : f.reading;
  Source& source = sources_[source_index_];
  if (held.Number() == reading) {
    ++source.equal_overlaps;
  } else {
    ++source.different_overlaps;
  }
}

inline bool ConversionEngine::PlaceTimestamp(double t) {
  // `at_row` is what cell (FRow, 2) holds, once read; no cell changes during
  // the search, so a cell read once need not be read again.
  AxisCell at_row{};
  bool known = false;
  try {
    at_row = ReadAxisCell(FRow);
    known = true;
  } catch (...) {
    // Entry test: a cell that cannot be read counts as vacant.
  }
  // Only a cell without a number is vacant: a time point before 1900 lies
  // below 1, and taking it for an empty cell would overwrite it.
  const bool vacant = !at_row.holds_number;
  double f = vacant ? t : at_row.value;

  // Down the axis past every later time point, up to the first empty row.
  const std::int32_t entry_row = FRow;
  while (f > t && at_row.holds_number) {
    ++FRow;
    at_row = ReadAxisCell(FRow);
    f = at_row.value;
  }

  // Up the axis past every earlier time point, at most to the first data
  // row. After a step down the row above is one just passed, later than t:
  // the search would stop at once.
  if (FRow > FFirstDataRow && FRow == entry_row) {
    while (FRow > FFirstDataRow) {
      const AxisCell above = ReadAxisCell(FRow - 1);
      if (above.value > t) break;
      --FRow;
      at_row = above;
      known = true;
    }
    if (!known) at_row = ReadAxisCell(FRow);
    f = at_row.value;
  }

  if (f < t) InsertSheetRow(FRow);
  // A row found with t, up or down from an entry row without one, holds t.
  const bool on_axis = at_row.holds_number && !(f < t);
  if (!on_axis) ++axis_points_;
  if (vacant || f < t) {
    const spreadsheet::Range cell = Cell(FRow, kTimeColumn);
    cell.SetValue(spreadsheet::DateTime{t});
    bool accepted = false;
    try {
      accepted = cell.TrySetNumberFormat(kDateFormat);
    } catch (...) {
      // Any failure counts as a refusal of the first format.
    }
    if (!accepted) {
      FDateFallback = true;
      cell.SetNumberFormat(kDateFormatFallback);
    }
  }
  return on_axis;
}

void ConversionEngine::InsertSheetRow(std::int32_t row) {
  const spreadsheet::Range entire_row = Cell(row, 1).EntireRow();
  // Selecting the row before the insert belongs to the fixed sequence; the
  // stand-in notes the selection, and no cell or file shows it.
  entire_row.Select();
  entire_row.Insert(spreadsheet::kXlShiftDown);
}

}  // namespace conversion
