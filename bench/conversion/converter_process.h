#pragma once
// tabwerk-convert run as a child process by the conversion benchmarks: one
// input converted into WorkDir()/out, the process's peak memory measured.

#include <string>
#include <vector>

namespace tabwerk::bench {

enum class Format { Xls, Xlsx };

// The workbook's extension in `format`, with its dot.
const char* Extension(Format format);

// Runs the converter on `inputs` into the work folder in `format`, with
// `options` before them, for a German user; returns its peak memory in
// bytes. Raises std::runtime_error when it cannot start or saves nothing.
long ConvertInChild(const std::vector<std::string>& inputs, Format format = Format::Xls,
                    const std::vector<std::string>& options = {});
// The same for one input.
inline long ConvertInChild(const std::string& input, Format format = Format::Xls,
                           const std::vector<std::string>& options = {}) {
  return ConvertInChild(std::vector<std::string>{input}, format, options);
}

}  // namespace tabwerk::bench
