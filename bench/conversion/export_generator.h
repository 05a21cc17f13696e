#pragma once
// Writes synthetic logger exports for benchmarks: any number of series
// sharing one minute-by-minute time axis, given latest or earliest first,
// and consecutive downloads of such an export.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tabwerk::bench {

enum class Order { LatestFirst, EarliestFirst };

struct ExportShape {
  int series = 8;
  int points = 5000;  // time points in each series, all series share them
  Order order = Order::LatestFirst;
  int first_minute = 0;  // of the earliest time point: a later download starts later
};

// Writes the export to `path`; raises std::runtime_error when it cannot.
void WriteExport(const std::string& path, const ExportShape& shape);

// The benchmark run's own folder in the temporary directory, with a
// subfolder "out" for the workbooks; made on first use.
const std::filesystem::path& WorkDir();

// The export of `shape` in WorkDir(), written once per run.
std::string ExportFile(const ExportShape& shape);

}  // namespace tabwerk::bench
