#include "cli/convert_command.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string_view>

#include "conversion/engine.h"
#include "platform/error_text.h"
#include "platform/path.h"
#include "platform/same_file.h"
#include "tabwerk/convert_help.h"
#include "tabwerk/version.h"

namespace cli {
namespace {

constexpr const char* kProgram = "tabwerk-convert";

// Status line updates reach a terminal at a rate a person can read.
constexpr auto kStatusInterval = std::chrono::milliseconds(100);

class TerminalHost final : public conversion::ConversionHost {
 public:
  TerminalHost(const Streams& streams, std::string target_dir, conversion::RunOptions options)
      : streams_(streams), target_dir_(std::move(target_dir)), options_(options) {}

  void set_source_file(std::string file) { source_file_ = std::move(file); }
  void set_merge(conversion::MergeRequest merge) { merge_ = std::move(merge); }

  void AddLogLine(const std::string& text) override {
    ClearStatus();
    streams_.out << text << '\n' << std::flush;
  }
  void SetStatusText(const std::string& text) override {
    if (!streams_.err_is_terminal) return;
    if (text.empty()) {
      ClearStatus();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (status_shown_ && now - last_status_ < kStatusInterval) return;
    last_status_ = now;
    status_shown_ = true;
    streams_.err << '\r' << text << "\x1b[K" << std::flush;
  }
  void SetProgress(std::uint64_t /*bytes_read*/, std::uint64_t /*bytes_total*/) override {}
  void ProcessMessages() override {}
  void ShowMessage(const std::string& text) override {
    ClearStatus();
    streams_.err << text << '\n' << std::flush;
  }
  // In the log, and after the message's text on `err`: there it says why.
  void AddReasonLine(const std::string& text) override {
    AddLogLine(text);
    streams_.err << text << '\n' << std::flush;
  }
  std::string SourceFile() const override { return source_file_; }
  std::optional<conversion::MergeRequest> Merge() const override { return merge_; }
  std::string TargetDir() const override { return target_dir_; }
  conversion::RunOptions Options() const override { return options_; }
  std::string FormatChoice() const override { return "--format xlsx"; }

 private:
  // The flag is set only past the terminal check in SetStatusText, so no control sequences reach
  // an err that is not a terminal.
  void ClearStatus() {
    if (!status_shown_) return;
    status_shown_ = false;
    streams_.err << "\r\x1b[K" << std::flush;
  }

  const Streams& streams_;
  std::string target_dir_;
  conversion::RunOptions options_;
  std::string source_file_;
  std::optional<conversion::MergeRequest> merge_;
  bool status_shown_ = false;
  std::chrono::steady_clock::time_point last_status_{};
};

struct Options {
  std::string target_dir = ".";
  conversion::RunOptions run;
  std::vector<std::string> files;
  std::optional<std::string> merge_name;  // --merge NAME
  bool side_by_side = false;
  bool help = false;
  bool version = false;
};

constexpr const char* kFormatMissing = "Option '-f' verlangt ein Dateiformat (xls oder xlsx)";

constexpr const char* kMergeNameMissing = "Option '--merge' verlangt einen Namen";

// The usage errors of a merge: its name and its files.
std::optional<std::string> CheckMerge(const Options& options) {
  const std::string& name = *options.merge_name;
  if (name.empty()) return kMergeNameMissing;
  if (platform::ExtractFileName(name) != name) {
    return "der Name '" + name + "' von '--merge' enthält ein Verzeichnis";
  }
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::string& first = options.files[j];
      const std::string& second = options.files[i];
      if (first == second || platform::SameFile(first, second)) {
        return "die Datei '" + second + "' ist schon als '" + first + "' angegeben";
      }
    }
  }
  return std::nullopt;
}

// Parses the arguments; returns an error text for a usage error.
std::optional<std::string> Parse(const std::vector<std::string>& arguments, Options& options) {
  bool only_files = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (only_files || argument.empty() || argument[0] != '-' || argument == "-") {
      options.files.push_back(argument);
    } else if (argument == "--") {
      only_files = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "-V" || argument == "--version") {
      options.version = true;
    } else if (argument == "-d" || argument == "--decimals") {
      options.run.decimals = true;
    } else if (argument == "--chart") {
      options.run.chart = true;
    } else if (argument == "--side-by-side") {
      options.side_by_side = true;
    } else if (argument == "--merge" || argument.starts_with("--merge=")) {
      const bool separate = argument == "--merge";
      if (separate && i + 1 == arguments.size()) return kMergeNameMissing;
      options.merge_name = separate ? arguments[++i] : argument.substr(8);
    } else if (argument.starts_with("-f") || argument == "--format" ||
               argument.starts_with("--format=")) {
      const bool separate = argument == "-f" || argument == "--format";
      if (separate && i + 1 == arguments.size()) return kFormatMissing;
      const std::string value = separate                     ? arguments[++i]
                                : argument.starts_with("--") ? argument.substr(9)
                                                             : argument.substr(2);
      const std::optional<conversion::WorkbookFormat> format = conversion::FormatNamed(value);
      if (!format) return "unbekanntes Dateiformat '" + value + "' (xls oder xlsx)";
      options.run.format = *format;
    } else if (argument == "-o" || argument.starts_with("-o")) {
      if (argument == "-o" && i + 1 == arguments.size())
        return "Option '-o' verlangt ein Verzeichnis";
      options.target_dir = argument == "-o" ? arguments[++i] : argument.substr(2);
      // An empty directory would put the workbook into the root directory.
      if (options.target_dir.empty()) return "Option '-o' verlangt ein Verzeichnis";
    } else {
      return "unbekannte Option '" + argument + "'";
    }
  }
  if (!options.help && !options.version && options.files.empty()) return "keine Datei angegeben";
  if (options.help || options.version) return std::nullopt;
  if (options.merge_name) return CheckMerge(options);
  if (options.side_by_side) return "Option '--side-by-side' gilt nur mit '--merge'";
  return std::nullopt;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& arguments, const Streams& streams) {
  Options options;
  if (const std::optional<std::string> error = Parse(arguments, options)) {
    streams.err << kProgram << ": " << *error << '\n'
                << tabwerk::kConvertUsage << "Weitere Hilfe mit 'tabwerk-convert --help'.\n";
    return kExitUsage;
  }
  if (options.help) {
    streams.out << tabwerk::kConvertUsage << tabwerk::kConvertHelp;
    return kExitAllSaved;
  }
  if (options.version) {
    streams.out << kProgram << " (ZARN_Tabwerk) " << tabwerk::kVersionText << '\n';
    return kExitAllSaved;
  }

  options.run.continue_series = !options.side_by_side;
  TerminalHost host(streams, options.target_dir, options.run);
  conversion::ConversionEngine engine(host);
  const auto run = [&engine, &host] {
    try {
      engine.RunConversion();
      return engine.last_run_saved();
    } catch (const std::exception& error) {
      host.ShowMessage(platform::ErrorBoxText(error.what()));
      return false;
    }
  };
  if (options.merge_name) {
    host.set_merge({options.files, *options.merge_name});
    return run() ? kExitAllSaved : kExitNotSaved;
  }
  bool all_saved = true;
  for (const std::string& file : options.files) {
    host.set_source_file(file);
    all_saved = run() && all_saved;
  }
  return all_saved ? kExitAllSaved : kExitNotSaved;
}

}  // namespace cli
