// bench_write_export SERIES POINTS neu|alt FILE
// Writes the synthetic export of bench_convert (export_generator.h) for
// benchmarks that run outside it, such as bench/wine_vs_linux.sh: SERIES
// series of POINTS time points each, latest ("neu") or earliest ("alt")
// first.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "bench/conversion/export_generator.h"

int main(int argc, char** argv) {
  using tabwerk::bench::Order;
  const std::string order = argc == 5 ? argv[3] : "";
  if (order != "neu" && order != "alt") {
    std::cerr << "usage: bench_write_export SERIES POINTS neu|alt FILE\n";
    return 2;
  }
  try {
    tabwerk::bench::WriteExport(argv[4],
                                {std::atoi(argv[1]), std::atoi(argv[2]),
                                 order == "neu" ? Order::LatestFirst : Order::EarliestFirst});
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
