#pragma once
// A conversion host for tests: records what the engine shows, in order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/host.h"

namespace tabwerk::test {

class RecordingHost : public conversion::ConversionHost {
 public:
  void AddLogLine(const std::string& text) override { log.push_back(text); }
  void AddReasonLine(const std::string& text) override {
    reason_lines.push_back(text);
    ConversionHost::AddReasonLine(text);
  }
  void SetStatusText(const std::string& text) override {
    status = text;
    status_updates.push_back(text);
  }
  void SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) override {
    progress.push_back({bytes_read, bytes_total});
  }
  void ProcessMessages() override {
    ++processed;
    if (on_process_messages) on_process_messages();
  }
  void ShowMessage(const std::string& text) override { boxes.push_back(text); }
  std::string SourceFile() const override { return source_file; }
  std::optional<conversion::MergeRequest> Merge() const override { return merge; }
  std::string TargetDir() const override { return target_dir; }
  conversion::RunOptions Options() const override {
    ++options_asked;
    return options;
  }

  std::string source_file;
  std::optional<conversion::MergeRequest> merge;  // none: one file
  std::string target_dir;
  conversion::RunOptions options;
  mutable int options_asked = 0;
  std::vector<std::string> log;
  std::vector<std::string> reason_lines;  // also in `log`
  std::vector<std::string> boxes;
  std::string status;
  std::vector<std::string> status_updates;
  // Each progress report: bytes read, bytes in all.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  int processed = 0;
  std::function<void()> on_process_messages;
};

}  // namespace tabwerk::test
