#pragma once
// Logger exports of any size for tests: `series` series that share the
// same `points` time points, one second apart from 1 March 2010 00:00:00,
// given latest first or earliest first. The marker line is line 1, the
// first header line 2, so the first series' data line is the separator
// line, line 3.

#include <string>

namespace tabwerk::test {

inline std::string LoggerExport(int series, int points, bool latest_first = true) {
  std::string text = "Quelle: x.trep\r\n";
  std::string lines;
  for (int n = 0; n < points; ++n) {
    const int i = latest_first ? points - 1 - n : n;
    lines += std::to_string(n + 1) + "," + std::to_string(1 + i / 86400) + "/03/10," +
             std::to_string(i / 3600 % 24) + ":" + std::to_string(i / 60 % 60) + ":" +
             std::to_string(i % 60) + "," + std::to_string(i % 1000) + "\r\n";
  }
  for (int s = 1; s <= series; ++s) {
    if (s > 1) text += "\r\n";
    text += "Kanal " + std::to_string(s) + ":Messung\r\n" + lines;
  }
  return text;
}

}  // namespace tabwerk::test
