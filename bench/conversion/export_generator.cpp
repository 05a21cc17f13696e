#include "bench/conversion/export_generator.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace tabwerk::bench {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends `value` with at least `width` digits.
char* PutNumber(char* out, unsigned value, int width) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || count < width);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

void WriteExport(const std::string& path, const ExportShape& shape) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path);
  std::fputs("Datenlogger-Export\r\nGer\xe4t: Benchmark\r\nQuelle: bench.trep\r\n", file.get());
  char line[96];
  for (int s = 0; s < shape.series; ++s) {
    if (s > 0) std::fputs("\r\n", file.get());
    std::fprintf(file.get(),
                 "Kanal %d:Messwert %d in \xb0"
                 "C.\r\n",
                 s + 1, s + 1);
    for (int i = 0; i < shape.points; ++i) {
      // Minute m after 1 January 2010, 00:00, in months of 28 days and
      // years of 12 such months: valid dates for any number of points.
      const int step =
          shape.first_minute + (shape.order == Order::LatestFirst ? shape.points - 1 - i : i);
      const unsigned day = 1 + static_cast<unsigned>(step / 1440);
      const unsigned minute_of_day = static_cast<unsigned>(step % 1440);
      char* out = line;
      out = PutNumber(out, static_cast<unsigned>(i + 1), 1);
      *out++ = ',';
      out = PutNumber(out, 1 + (day - 1) % 28, 2);
      *out++ = '/';
      out = PutNumber(out, 1 + (day - 1) / 28 % 12, 2);
      *out++ = '/';
      out = PutNumber(out, 10 + (day - 1) / 336, 2);
      *out++ = ',';
      out = PutNumber(out, minute_of_day / 60, 2);
      *out++ = ':';
      out = PutNumber(out, minute_of_day % 60, 2);
      *out++ = ':';
      out = PutNumber(out, 0, 2);
      *out++ = ',';
      out = PutNumber(out, static_cast<unsigned>((i * 7 + s * 13) % 1000), 1);
      *out++ = '.';
      out = PutNumber(out, static_cast<unsigned>(i % 10), 1);
      *out++ = '\r';
      *out++ = '\n';
      std::fwrite(line, 1, static_cast<std::size_t>(out - line), file.get());
    }
  }
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path);
}

const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tabwerk-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "out");
    return path;
  }();
  return dir;
}

std::string ExportFile(const ExportShape& shape) {
  static std::map<std::string, std::string> files;
  const std::string name =
      "export-" + std::to_string(shape.series) + "x" + std::to_string(shape.points) +
      (shape.order == Order::LatestFirst ? "-neu" : "-alt") +
      (shape.first_minute > 0 ? "-ab" + std::to_string(shape.first_minute) : std::string()) +
      ".csv";
  if (const auto found = files.find(name); found != files.end()) return found->second;
  const std::string path = (WorkDir() / name).string();
  WriteExport(path, shape);
  return files.emplace(name, path).first->second;
}

}  // namespace tabwerk::bench
