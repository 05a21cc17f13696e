// Converts a sample of logger exports with the real engine, into both
// workbook formats: the seed corpus of the fuzzer and variations of it made
// with a fixed seed, so that every run converts the same inputs, each once
// with integer readings and once with decimals (NAME-d). Each run is
// checked by the conversion probe, and the two workbooks of an input against
// each other. Each input is also merged with the next one (the last with
// the first), continuing same-named series for every other pair and side
// by side for the rest. The saved workbooks stay in the output folder for
// the independent readers, listed in expected.txt as "FILE FIRST-DATA-ROW".
//
// Usage: sample_conversions CORPUS_DIR OUTPUT_DIR
// Exit status 0 when every run passed its checks.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "structure_checks/conversion_probe.h"

namespace {

namespace fs = std::filesystem;
using tabwerk::probe::ProbeResult;

constexpr int kVariations = 200;
constexpr std::uint32_t kSeed = 20261222;

// Small edits of the kind that break an export in the field: characters
// changed, pieces of its syntax added or lost, lines doubled, swapped or cut.
// std::mt19937's sequence is fixed by the standard; its distributions are
// not, so the picks use the raw numbers.
class Variations {
 public:
  std::string Vary(std::string text) {
    const std::size_t edits = 1 + Below(2);
    for (std::size_t e = 0; e < edits; ++e) Edit(text);
    return text;
  }

 private:
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  void Edit(std::string& text) {
    static const char* const kPieces[] = {
        ",", ";", "/", ":", ".",  "\"", "\r\n",  "\r",    "\n",         "\x1a",
        " ", "-", "+", "$", "0x", "99", "-2100", ".trep", "2147483648", "\r\n\r\n"};
    const std::size_t at = Below(text.size() + 1);
    switch (Below(6)) {
      case 0:  // one character changed into a piece of the syntax
        if (at < text.size()) text[at] = kPieces[Below(std::size(kPieces))][0];
        break;
      case 1:
        text.insert(at, kPieces[Below(std::size(kPieces))]);
        break;
      case 2:
        text.erase(std::min(at, text.size()), 1 + Below(4));
        break;
      case 3:  // a digit changed
        for (std::size_t i = at; i < text.size(); ++i) {
          if (text[i] >= '0' && text[i] <= '9') {
            text[i] = static_cast<char>('0' + Below(10));
            break;
          }
        }
        break;
      case 4: {  // the line at `at` doubled or moved to the end
        const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t first = begin == std::string::npos ? 0 : begin + 1;
        const std::size_t end = text.find('\n', first);
        const std::string line =
            text.substr(first, end == std::string::npos ? end : end + 1 - first);
        if (Below(2) == 0) {
          text.insert(first, line);
        } else {
          text.erase(first, line.size());
          text += line;
        }
        break;
      }
      default:
        text.resize(at);
        break;
    }
  }

  std::mt19937 random_{kSeed};
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sample_conversions CORPUS_DIR OUTPUT_DIR\n");
    return 2;
  }
  // The application's language follows the locale; pinned as in the fuzzer.
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");

  std::vector<fs::path> seeds;
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
    seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  std::vector<std::string> inputs;
  for (const fs::path& seed : seeds) inputs.push_back(ReadText(seed));
  Variations variations;
  for (int i = 0; i < kVariations && !seeds.empty(); ++i) {
    inputs.push_back(variations.Vary(inputs[static_cast<std::size_t>(i) % seeds.size()]));
  }

  const fs::path output = argv[2];
  fs::remove_all(output);
  fs::create_directories(output / "in");
  const tabwerk::probe::ConversionProbe probe((output / "in").string(), output.string());
  std::ofstream expected(output / "expected.txt");
  int saved = 0;
  int failed = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    char number[24];  // room for any std::size_t
    std::snprintf(number, sizeof number, "%03zu", i);
    const std::string name = std::string("sample-") + number;
    const std::string& input = inputs[i];
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                              input.size());
    const std::string& next = inputs[(i + 1) % inputs.size()];
    const std::vector<std::span<const std::uint8_t>> pair = {
        bytes, {reinterpret_cast<const std::uint8_t*>(next.data()), next.size()}};
    for (const int kind : {0, 1, 2}) {
      const bool decimals = kind == 1;
      const bool merge = kind == 2;
      const std::string run_name =
          merge ? "merge-" + std::string(number) : name + (decimals ? "-d" : "");
      const conversion::RunOptions xls_options = {.format = conversion::WorkbookFormat::Xls,
                                                  .decimals = decimals,
                                                  .continue_series = i % 2 == 0};
      conversion::RunOptions xlsx_options = xls_options;
      xlsx_options.format = conversion::WorkbookFormat::Xlsx;
      const ProbeResult xls = merge ? probe.Merge(pair, run_name, xls_options)
                                    : probe.Run(bytes, run_name, xls_options);
      const ProbeResult xlsx = merge ? probe.Merge(pair, run_name, xlsx_options)
                                     : probe.Run(bytes, run_name, xlsx_options);
      std::vector<std::string> problems = xls.problems;
      problems.insert(problems.end(), xlsx.problems.begin(), xlsx.problems.end());
      const std::vector<std::string> differences = tabwerk::probe::CompareFormats(xls, xlsx);
      problems.insert(problems.end(), differences.begin(), differences.end());
      for (const std::string& problem : problems) {
        std::printf("FAIL %s (input in %s): %s\n", run_name.c_str(), (output / "in").c_str(),
                    problem.c_str());
      }
      failed += !problems.empty();
      for (const ProbeResult* result : {&xls, &xlsx}) {
        if (!result->saved) continue;
        ++saved;
        expected << std::filesystem::path(result->workbook).filename().string() << ' '
                 << result->first_data_row << '\n';
      }
    }
  }
  std::printf(
      "%zu inputs with and without decimals and merged with the next, %d workbooks saved, %d "
      "pairs failed their checks\n",
      inputs.size(), saved, failed);
  return failed == 0 && saved > 0 ? 0 : 1;
}
