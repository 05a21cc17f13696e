#include "conversion/engine.h"

#include <charconv>
#include <cstring>

#include "conversion/input_format.h"
#include "platform/fail_points.h"
#include "platform/path.h"
#include "platform/windows1252.h"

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
constexpr const char* kLogSaved = "xls-Datei gespeichert.";
constexpr const char* kLogNotSaved = "xls-Datei nicht gespeichert.";
constexpr const char* kLogDiscarded = "xls-Datei wegen Fehler nicht gespeichert.";
constexpr const char* kStatusLine = ",  Zeile ";
constexpr std::u16string_view kTimeAxisTitle = u"Zeitpunkt";
constexpr const char* kDateFormat = "TT.MM.JJJJ HH:MM:SS";
constexpr const char* kDateFormatFallback = "dd/mm/yyyy hh:mm:ss";
constexpr const char* kXlsExtension = ".xls";

constexpr const char* kMarker = ".trep";
constexpr int kMaxMarkerLine = 100;
constexpr std::int32_t kTimeColumn = 2;

// Line numbers count on past the 32-bit range without undefined behaviour.
void Increment(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

std::size_t Position(std::string_view text, char c) {
  const std::size_t found = text.find(c);
  return found == std::string_view::npos ? 0 : found + 1;
}

std::int32_t IntegerOrThrow(std::string_view text) {
  std::int32_t value = 0;
  if (!ReadInteger(text, value)) {
    throw DataLineError("kein gültiger ganzzahliger Wert: '" + std::string(text) + "'");
  }
  return value;
}

std::u16string CellText(std::string_view bytes) { return platform::Windows1252ToUtf16(bytes); }

}  // namespace

ConversionEngine::ConversionEngine(ConversionHost& host,
                                   spreadsheet::ApplicationFactory start_application)
    : host_(host),
      start_application_(std::move(start_application)),
      XlsWb(spreadsheet::TExcelWorkbook::Settings{}) {}

void ConversionEngine::ReleaseApplication() { XlsApp.reset(); }

// ---- the run ----

void ConversionEngine::RunConversion() {
  last_run_saved_ = false;
  host_.AddLogLine("");
  host_.AddLogLine(kLogStart);
  FFailed = false;
  FDateFallback = false;

  OpenWorkbook();

  try {
    source_file_ = host_.SourceFile();
    status_prefix_ = platform::ExtractFileName(source_file_) + kStatusLine;
    FInput.Open(source_file_);
    ScanPreamble();
  } catch (...) {
    host_.ShowMessage(kReadErrorBox);
    host_.AddLogLine(kLogReadError);
    try {
      FInput.Close();  // nothing reads it before the next run opens it anew
    } catch (...) {
    }
    return;
  }

  FSeriesNo = 1;
  bool stop = false;
  do {
    stop = ReadSeries();
    ++FSeriesNo;
  } while (!stop);

  host_.SetProgress(FInput.BytesRead(), FInput.Size());  // where the reading ended
  FInput.Close();
  host_.SetStatusText("");
  CloseWorkbook();
  if (FDateFallback) host_.AddLogLine(kLogDateHint);
  host_.AddLogLine(kLogDone);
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
  app.SetUserControl(true);
  app.AddWorkbook(FLcid);
  XlsWb.ConnectTo(app.ActiveWorkbook());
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
  if (FFailed) {
    try {
      XlsApp->application().ActiveWorkbook().SetSaved(true, FLcid);
    } catch (...) {
      // Ending the application drops the workbook all the same.
    }
    host_.AddLogLine(kLogDiscarded);
  } else {
    const std::string name =
        platform::ExtractFileName(platform::ChangeFileExt(host_.SourceFile(), kXlsExtension));
    spreadsheet::SaveAsArguments arguments;
    arguments.filename = platform::JoinWithSeparator(host_.TargetDir(), name);
    try {
      XlsApp->application().ActiveWorkbook().SaveAs(arguments, FLcid);
      host_.AddLogLine(kLogSaved);
      last_run_saved_ = true;
    } catch (...) {
      host_.AddLogLine(kLogNotSaved);
    }
  }
  XlsApp->Disconnect();
}

// ---- the preamble ----

void ConversionEngine::ScanPreamble() {
  std::string_view line;
  std::int64_t count = 0;

  // The marker line must be among the first lines.
  for (;;) {
    line = FInput.ReadLine();
    ++count;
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
  // is no number means ";".
  const std::string_view text = unquoted_;
  const std::size_t comma = Position(text, ',');
  const std::size_t semicolon = Position(text, ';');
  try {
    if (comma > 0 && IntegerOrThrow(text.substr(0, comma - 1)) > 0) FSep = ',';
    if (semicolon > 0 && IntegerOrThrow(text.substr(0, semicolon - 1)) > 0) FSep = ';';
  } catch (...) {
    FSep = ';';
  }

  FInput.Close();
  FLineNo = 0;
  // Another program may change or remove the input right here; a test
  // build's fault action does so.
  TABWERK_FAIL_POINT(kInputReopen, "reopen", );
  FInput.Open(source_file_);

  for (std::int64_t r = 1; r <= separator_line - 2; ++r) {
    line = FInput.ReadLine();
    Increment(FLineNo);
    Cell(static_cast<std::int32_t>(r), 1).SetValue(CellText(line));
  }
  FFirstDataRow = static_cast<std::int32_t>(separator_line + 2);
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
  } catch (...) {
    host_.ShowMessage(kSeriesErrorBox);
    FFailed = true;
    return true;
  }
}

void ConversionEngine::ShowProgress() {
  status_text_ = status_prefix_;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, FLineNo).ptr;
  status_text_.append(digits, end);
  host_.SetProgress(FInput.BytesRead(), FInput.Size());
  host_.SetStatusText(status_text_);
  host_.ProcessMessages();
}

void ConversionEngine::ReadHeaderLine(std::string_view line) {
  const HeaderFields fields = SplitHeaderLine(RemoveQuotes(line));
  InsertSheetRow(FFirstDataRow - 1);
  ++FFirstDataRow;
  ++FRow;
  if (FSeriesNo == 1) Cell(FFirstDataRow - 1, kTimeColumn).SetValue(kTimeAxisTitle);
  const std::u16string name = CellText(fields.name);
  Cell(FFirstDataRow - 1, FSeriesNo + 2).SetValue(name);
  Cell(FFirstDataRow - 3, 1).SetValue(name);
  if (fields.has_split) Cell(FFirstDataRow - 3, 2).SetValue(CellText(fields.description));
}

[[noreturn]] void ConversionEngine::ThrowInvalidField() {
  throw DataLineError("kein gültiger ganzzahliger Wert in der Datenzeile");
}

void ConversionEngine::ProcessDataLine(std::string_view line) {
  DataFields f{};
  // Only a line that is not plain needs its quotes removed.
  if (!ReadPlainDataLine(line, FSep, f)) {
    if (std::memchr(line.data(), '"', line.size()) != nullptr) {
      unquoted_ = RemoveQuotes(line);
      line = unquoted_;
    }
    std::string_view rest = line;  // what the fields leave of the line
    f.index = TakeIntField(rest, FSep);
    f.day = TakeIntField(rest, '/');
    f.month = TakeIntField(rest, '/');
    f.year = TakeIntField(rest, FSep);
    f.hour = TakeIntField(rest, ':');
    f.minute = TakeIntField(rest, ':');
    f.second = TakeIntField(rest, FSep);
    f.reading = TakeIntField(rest, '.');
  }
  // The index is not used.

  const std::optional<double> t =
      time_points_.Make(std::int64_t{f.year} + 2000, f.month, f.day, f.hour, f.minute, f.second);
  if (!t) throw DataLineError("ungültiges Datum oder ungültige Uhrzeit");

  PlaceTimestamp(*t);
  Cell(FRow, FSeriesNo + 2).SetValue(f.reading);
  if (FRow == FFirstDataRow) ++FRow;
}

// ---- the time axis ----

inline spreadsheet::Range ConversionEngine::Cell(std::int32_t row, std::int32_t column) {
  return FSheet->Cells().Item(row, column);
}

inline ConversionEngine::AxisCell ConversionEngine::ReadAxisCell(std::int32_t row) {
  const spreadsheet::CellValue value = Cell(row, kTimeColumn).Value();
  if (!value.IsNumber()) return AxisCell{};
  return AxisCell{value.Number(), true};
}

void ConversionEngine::PlaceTimestamp(double t) {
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
}

void ConversionEngine::InsertSheetRow(std::int32_t row) {
  const spreadsheet::Range entire_row = Cell(row, 1).EntireRow();
  entire_row.Select();
  entire_row.Insert(spreadsheet::kXlShiftDown);
}

}  // namespace conversion
