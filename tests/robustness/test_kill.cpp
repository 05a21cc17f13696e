// tabwerk-convert killed with SIGKILL at random moments while it converts
// an export over an existing workbook, most of the kills while it saves.
// After every kill the target is the old workbook or, byte for byte, the
// complete new one, and nothing else is left in the folder. No check
// depends on where a kill lands: a slow machine only moves the kills.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;

const std::string kOldWorkbook = "alte Mappe";
constexpr int kKills = 40;
constexpr int kKillsWhileSaving = 30;  // the others strike anywhere in the run

// Series given latest first, a reading every ten seconds: a workbook of
// some 400 kB, whose saving takes a good part of the run.
std::string LargeExport() {
  std::string text = "Logger-Export\r\nQuelle: gross.trep\r\n";
  char line[64];
  for (int series = 1; series <= 4; ++series) {
    text += "Kanal " + std::to_string(series) + ":Messung\r\n";
    for (int i = 0; i < 10000; ++i) {
      const int seconds = 86399 - i * 10 % 86400;
      const int day = 28 - i * 10 / 86400;
      std::snprintf(line, sizeof line, "%d,%02d/02/10,%02d:%02d:%02d,%d.0\r\n", i + 1, day,
                    seconds / 3600, seconds / 60 % 60, seconds % 60, (i * 7 + series) % 1000);
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

// A conversion under way in a process of its own.
class Conversion {
 public:
  Conversion(const std::string& target_dir, const std::string& input) : target_dir_(target_dir) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string program = TABWERK_BIN_DIR "/tabwerk-convert";
      ::execl(program.c_str(), program.c_str(), "-o", target_dir.c_str(), input.c_str(), nullptr);
      ::_exit(127);
    }
  }

  bool started() const { return pid_ > 0; }

  // True while the process holds the new file of its save open: unnamed,
  // or hidden where the filesystem has no unnamed files.
  bool Saving() const {
    const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr) return false;
    bool saving = false;
    char link[4096];
    while (const dirent* entry = ::readdir(dir)) {
      const ssize_t n = ::readlink((fds + "/" + entry->d_name).c_str(), link, sizeof link);
      if (n <= 0) continue;
      const std::string name(link, static_cast<std::size_t>(n));
      if (name.starts_with(target_dir_ + "/#") || name.starts_with(target_dir_ + "/.")) {
        saving = true;
      }
    }
    ::closedir(dir);
    return saving;
  }

  // Waits until the save has begun or the process has ended; true for the
  // first.
  bool WaitForTheSave() {
    while (!Ended()) {
      if (Saving()) return true;
    }
    return false;
  }

  // The wait status once the process has ended, after a kill when asked.
  int End(bool kill) {
    if (kill && !ended_) ::kill(pid_, SIGKILL);
    if (!ended_) ::waitpid(pid_, &status_, 0);
    ended_ = true;
    return status_;
  }

 private:
  bool Ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  std::string target_dir_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

bool UnnamedFilesIn(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(KilledConversion, LeavesTheOldWorkbookOrTheCompleteNewOneAndNothingElse) {
  const TempDir in;
  const TempDir out;
  const std::string input = in.Write("messung.csv", LargeExport());
  const std::string target = out.File("messung.xls");
  const bool unnamed = UnnamedFilesIn(out.path().string());

  // Two clean conversions give the same bytes; they also time a run and
  // its save.
  std::string reference;
  Clock::duration run_time{};
  Clock::duration save_time{};
  for (int i = 0; i < 2; ++i) {
    out.Write("messung.xls", kOldWorkbook);
    const auto start = Clock::now();
    Conversion conversion(out.path().string(), input);
    ASSERT_TRUE(conversion.started());
    const bool saw_save = conversion.WaitForTheSave();
    const auto save_start = Clock::now();
    const int status = conversion.End(false);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    run_time = Clock::now() - start;
    save_time = saw_save ? Clock::now() - save_start : run_time / 4;
    const std::string bytes = ReadFileBytes(target);
    if (i == 1) {
      ASSERT_TRUE(bytes == reference) << "the writer is not deterministic";
    }
    reference = bytes;
  }
  ASSERT_NE(reference, kOldWorkbook);

  std::mt19937 random(20261222);
  int killed_while_saving = 0;
  int killed_outside_saving = 0;
  int finished = 0;
  int names_left = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    out.Write("messung.xls", kOldWorkbook);
    const bool aim_at_save = k < kKillsWhileSaving;
    const auto window = aim_at_save ? save_time : run_time;
    const auto delay = std::chrono::nanoseconds(std::uniform_int_distribution<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(window).count())(random));

    Conversion conversion(out.path().string(), input);
    ASSERT_TRUE(conversion.started());
    if (aim_at_save) conversion.WaitForTheSave();
    std::this_thread::sleep_for(delay);
    const bool saving = conversion.Saving();
    const int status = conversion.End(true);

    const std::string bytes = ReadFileBytes(target);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++(saving ? killed_while_saving : killed_outside_saving);
      EXPECT_TRUE(bytes == kOldWorkbook || bytes == reference)
          << "a workbook of " << bytes.size() << " bytes, neither the old nor the new one";
    } else {
      ++finished;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(bytes == reference) << "a workbook of " << bytes.size() << " bytes";
    }
    // A hidden name can only be left by a kill between naming the complete
    // new file and renaming it; without unnamed files, by any kill during
    // the save.
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "messung.xls") continue;
      EXPECT_TRUE(name.starts_with(".messung.xls.")) << name;
      if (unnamed) {
        EXPECT_TRUE(ReadFileBytes(entry.path().string()) == reference) << name << " is no copy";
        EXPECT_TRUE(bytes == kOldWorkbook) << name << " beside a new workbook";
      }
      ++names_left;
      std::filesystem::remove(entry.path());
    }
  }
  std::printf(
      "[ kills    ] %d conversions: %d killed while saving, %d killed outside it, %d finished "
      "first; %d hidden names left%s\n",
      kKills, killed_while_saving, killed_outside_saving, finished, names_left,
      unnamed ? "" : " (no unnamed files on this filesystem)");
}

}  // namespace
