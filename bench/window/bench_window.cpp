// A conversion started from the window ("Konvert" clicked) beside the same
// conversion by the tabwerk-convert program and by its command called in
// this process, on the typical export and on a large one. The window runs
// under the display of DISPLAY (Xvfb, say), else on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/EventDispatcher.h"
#include "app/Prompts.h"
#include "app/ZarnMain.h"
#include "bench/conversion/converter_process.h"
#include "bench/conversion/export_generator.h"
#include "cli/convert_command.h"

namespace tabwerk::bench {
namespace {

namespace fs = std::filesystem;

ExportShape ShapeOf(const benchmark::State& state) {
  return ExportShape{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     Order::LatestFirst};
}

// Nobody answers: these runs show no prompt.
class NoPrompts final : public app::Prompts {
 public:
  bool RunOpenDialog(app::TOpenDialog&) override { return false; }
  std::optional<std::string> ChooseFolder(QWidget*, const std::string&) override { return {}; }
  bool AskWarning(QWidget*, const QString&, const QString&) override { return false; }
  void ShowMessage(QWidget*, const QString&, const QString&) override {}
  void ShowError(QWidget*, const QString&, const QString&) override {}
};

class NullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
};

void BM_WindowKonvert(benchmark::State& state) {
  const std::string input = ExportFile(ShapeOf(state));
  NoPrompts prompts;
  app::TfrmZarnKonv window({(WorkDir() / "ZARN_Tabwerk").string(), {input}}, prompts);
  window.show();  // loads the settings: the target directory after it
  window.SetTargetDir((WorkDir() / "out").string());
  QApplication::processEvents();
  QPushButton* konvert = window.findChild<QPushButton*>("btnKonv");
  for (auto _ : state) konvert->click();
  window.close();
}

void BM_ConvertProgram(benchmark::State& state) {
  const std::string input = ExportFile(ShapeOf(state));
  for (auto _ : state) ConvertInChild(input);
}

void BM_ConvertCommand(benchmark::State& state) {
  const std::string input = ExportFile(ShapeOf(state));
  NullBuffer null;
  std::ostream out(&null);
  std::ostream err(&null);
  for (auto _ : state) {
    cli::RunConvertCommand({"-o", (WorkDir() / "out").string(), "--", input}, {out, err, false});
  }
}

// {series, points per series}: the typical export and a large one.
void Shapes(benchmark::internal::Benchmark* bench) {
  bench->Args({8, 5000});
  bench->Args({250, 10000});
}

BENCHMARK(BM_ConvertProgram)
    ->Apply(Shapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_ConvertCommand)
    ->Apply(Shapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_WindowKonvert)
    ->Apply(Shapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace tabwerk::bench

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  app::ChooseEventDispatcher();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(tabwerk::bench::WorkDir());
  return 0;
}
