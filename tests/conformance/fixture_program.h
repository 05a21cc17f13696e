#pragma once
// The frame of a fixture program: it takes the output folder, removes the
// workbooks and expectations an earlier run left there (fixtures of cases
// that no longer exist would still be checked), and has `write` put the
// fixtures into it.

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>

namespace tabwerk::fixtures {

inline int RunFixtureProgram(int argc, char** argv, const char* program, const char* extension,
                             const std::function<void(const std::filesystem::path&)>& write) {
  if (argc != 2) {
    std::cerr << "usage: " << program << " OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const auto found = entry.path().extension();
      if (found == extension || found == ".json") std::filesystem::remove(entry.path());
    }
    write(folder);
  } catch (const std::exception& error) {
    std::cerr << program << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tabwerk::fixtures
