// bench_window_windows [--rounds N] [--start FILE] EXPORT...
// A conversion started from ZARN_Tabwerk.exe's window ("Konvert" clicked)
// beside the same conversion by tabwerk-convert.exe as a child process (its
// start included), in the current folder. Each round converts every export
// once on each side, the side that goes first changing from round to round;
// the figures are the medians of the rounds (5 by default). With --start,
// the converter's start (the median of converting the small export FILE) is
// printed apart, and the ratio against the converter without it where the
// conversion is more than a quarter of the converter's time.
// Exit status 1 when the window takes more than 1.25x the converter on an
// export, 2 for a usage error or a run that saved nothing.
//
// The window is the real TfrmZarnKonv on the common controls of version 6,
// as in ZARN_Tabwerk.exe, with prompts that nobody answers; its settings
// file, ZARN_Tabwerk.ini in the current folder, sends its workbooks to
// out-window, the converter's go to out-program. Its log keeps the lines of
// every round, as for a user who clicks again. bench/window_under_wine.sh
// runs it under Wine.

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/windows_support.h"
#include "winapp/control_ids.h"
#include "winapp/main_window.h"
#include "winapp/prompts.h"
#include "window_rules/settings.h"

namespace {

namespace fs = std::filesystem;
using platform::windows::Narrow;
using platform::windows::Wide;
using Seconds = std::chrono::duration<double>;

constexpr double kRatioLimit = 1.25;

// The program's texts are UTF-8.
std::string Utf8(const fs::path& path) { return Narrow(path.wstring()); }

// Nobody answers: these runs show no prompt.
class NoPrompts final : public winapp::Prompts {
 public:
  bool RunOpenDialog(winapp::TOpenDialog&, HWND) override { return false; }
  std::optional<std::string> ChooseFolder(HWND, const std::string&) override { return {}; }
  bool AskWarning(HWND, const std::string&, const std::string&) override { return false; }
  void ShowMessage(HWND, const std::string&, const std::string&) override {}
  void ShowError(HWND, const std::string&, const std::string&) override {}
};

struct Arguments {
  int rounds = 5;
  std::optional<fs::path> start_probe;
  std::vector<fs::path> exports;
};

std::optional<Arguments> ParseArguments(const std::vector<std::string>& words) {
  Arguments arguments;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool has_value = i + 1 < words.size();
    if (words[i] == "--rounds" && has_value) {
      arguments.rounds = std::stoi(words[++i]);
    } else if (words[i] == "--start" && has_value) {
      arguments.start_probe = fs::absolute(Wide(words[++i]));
    } else if (words[i].starts_with("--")) {
      return {};
    } else {
      arguments.exports.push_back(fs::absolute(Wide(words[i])));
    }
  }
  if (arguments.rounds < 1 || arguments.exports.empty()) return {};
  return arguments;
}

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(Narrow(words[i]));
    LocalFree(words);
  }
  return arguments;
}

fs::path ThisProgramsFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return fs::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

// The workbook the runs save for `input` into `folder`.
fs::path WorkbookOf(const fs::path& input, const fs::path& folder) {
  return folder / input.filename().replace_extension(".xls");
}

// Runs `convert` once and returns its wall time; raises when it saved no
// workbook `expected`.
double TimeRun(const std::function<void()>& convert, const fs::path& expected) {
  fs::remove(expected);
  const auto start = std::chrono::steady_clock::now();
  convert();
  const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  if (!fs::exists(expected)) throw std::runtime_error("nichts gespeichert: " + Utf8(expected));
  return seconds;
}

// Every message waiting in the thread's queue, the painting too.
void ProcessPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// tabwerk-convert.exe beside this program, run as a child process with its
// output dropped and waited for.
class ConverterProcess {
 public:
  ConverterProcess(fs::path program, fs::path out)
      : program_(std::move(program)), out_(std::move(out)) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    null_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
    if (null_ == INVALID_HANDLE_VALUE) throw std::runtime_error("NUL kann nicht geöffnet werden");
  }
  ~ConverterProcess() { CloseHandle(null_); }
  ConverterProcess(const ConverterProcess&) = delete;
  ConverterProcess& operator=(const ConverterProcess&) = delete;

  const fs::path& Out() const { return out_; }

  void Convert(const fs::path& input) const {
    std::wstring command = L"\"" + program_.wstring() + L"\" -o \"" + out_.wstring() + L"\" -- \"" +
                           input.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_;
    startup.hStdOutput = null_;
    startup.hStdError = null_;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program_.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
      throw std::runtime_error(Utf8(program_) + " startet nicht");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exit_code != 0) throw std::runtime_error("tabwerk-convert.exe: Exit-Status ungleich 0");
  }

 private:
  fs::path program_;
  fs::path out_;
  HANDLE null_ = INVALID_HANDLE_VALUE;
};

// The window with `input` from its command line, shown, its settings file
// sending the workbooks to `out`.
class KonvertWindow {
 public:
  KonvertWindow(const fs::path& input, const fs::path& out)
      : window_(StartInfo(input, out), prompts_),
        konvert_(GetDlgItem(window_.Handle(), winapp::kIdKonvButton)) {
    window_.Show();  // loads the settings
    ProcessPendingMessages();
  }

  // "Konvert" clicked: returns when its run has ended.
  void Click() const { SendMessageW(konvert_, BM_CLICK, 0, 0); }

 private:
  // A program file in the current folder, and beside it the settings file,
  // written here; `input` on the command line.
  static winapp::TfrmZarnKonv::StartInfo StartInfo(const fs::path& input, const fs::path& out) {
    const std::string program_file = Utf8(fs::current_path() / "ZARN_Tabwerk.exe");
    window_rules::Settings settings = window_rules::Settings::Load(program_file);
    settings.FTargetDir = Utf8(out);
    settings.Save(program_file);
    return {program_file, {Utf8(input)}};
  }

  NoPrompts prompts_;
  winapp::TfrmZarnKonv window_;
  HWND konvert_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int Run(const Arguments& arguments) {
  const fs::path window_out = fs::current_path() / "out-window";
  ConverterProcess converter(ThisProgramsFolder() / "tabwerk-convert.exe",
                             fs::current_path() / "out-program");
  fs::create_directories(window_out);
  fs::create_directories(converter.Out());

  std::optional<double> start;
  if (arguments.start_probe) {
    const fs::path& probe = *arguments.start_probe;
    std::vector<double> times;
    converter.Convert(probe);  // the page cache, the program's first load
    for (int round = 0; round < arguments.rounds; ++round) {
      times.push_back(
          TimeRun([&] { converter.Convert(probe); }, WorkbookOf(probe, converter.Out())));
    }
    start = Median(times);
    std::printf("Start von tabwerk-convert.exe (%s): %.4f s\n", Utf8(probe.filename()).c_str(),
                *start);
  }

  std::printf("%d Runden, Mediane\n%-32s %10s %10s %7s", arguments.rounds, "Export", "Fenster",
              "Programm", "Faktor");
  if (start) std::printf(" %18s", "Faktor ohne Start");
  std::printf("\n");
  bool within = true;
  for (const fs::path& input : arguments.exports) {
    KonvertWindow window(input, window_out);
    const auto click = [&] { window.Click(); };
    const auto convert = [&] { converter.Convert(input); };
    // One of each before the rounds: the page cache, the first run's loads.
    TimeRun(click, WorkbookOf(input, window_out));
    TimeRun(convert, WorkbookOf(input, converter.Out()));
    std::vector<double> window_times;
    std::vector<double> program_times;
    for (int round = 0; round < arguments.rounds; ++round) {
      const auto time_window = [&] {
        window_times.push_back(TimeRun(click, WorkbookOf(input, window_out)));
        ProcessPendingMessages();  // the painting the run left, outside the times
      };
      const auto time_program = [&] {
        program_times.push_back(TimeRun(convert, WorkbookOf(input, converter.Out())));
      };
      if (round % 2 == 0) {
        time_window();
        time_program();
      } else {
        time_program();
        time_window();
      }
    }
    const double window_median = Median(window_times);
    const double program_median = Median(program_times);
    const double ratio = window_median / program_median;
    within = within && ratio <= kRatioLimit;
    std::printf("%-32s %9.4fs %9.4fs %6.2fx", Utf8(input.filename()).c_str(), window_median,
                program_median, ratio);
    if (start) {
      // Where the start is most of the converter's time, the difference of
      // two medians says nothing.
      const double conversion = program_median - *start;
      if (conversion > program_median / 4) {
        std::printf(" %17.2fx", window_median / conversion);
      } else {
        std::printf(" %18s", "-");
      }
    }
    std::printf("%s\n", ratio <= kRatioLimit ? "" : "  (mehr als 1.25x)");
    std::fflush(stdout);
  }
  return within ? 0 : 1;
}

}  // namespace

int main() {
  const std::optional<Arguments> arguments = ParseArguments(CommandLineArguments());
  if (!arguments) {
    std::fprintf(stderr, "Aufruf: bench_window_windows [--rounds N] [--start DATEI] EXPORT...\n");
    return 2;
  }
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  if (FAILED(OleInitialize(nullptr))) return 2;
  int status = 2;
  try {
    status = Run(*arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  OleUninitialize();
  return status;
}
