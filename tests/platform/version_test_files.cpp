/*
 * Finds the programs built for the version tests, makes new ones with a given block, and reads
 * section tables back. The tool paths and fixture locations come from macros set by the build.
 * WithVersionSection and ReadelfSections both go through RunCommand, so a failing tool ends in an
 * exception and not in an empty result.
 */
#include "tests/platform/version_test_files.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/version_block.h"
#include "tests/support/temp_dir.h"

namespace tabwerk::test {

std::string VersionFixture(std::string_view name) {
  return std::string(TABWERK_VERSION_FIXTURES) + "/" + std::string(name);
}

std::string ProgramFixtureBlock() { return ReadFileBytes(TABWERK_VERSION_PROGRAM_BLOCK); }

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: a'b becomes 'a'\''b'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  std::array<char, 4096> chunk;
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
    output.append(chunk.data(), n);
  const int status = pclose(pipe);
  // popen succeeds even when the shell cannot find the program; that shows only here, as exit
  // status 127.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + command);
  return output;
}

std::string WithVersionSection(const std::string& out, std::string_view block) {
  const std::string block_file = out + ".block";
  // The temporary stream is closed at the end of this statement, so the block is on file before
  // objcopy reads it.
  std::ofstream(block_file, std::ios::binary)
      .write(block.data(), static_cast<std::streamsize>(block.size()));
  RunCommand(ShellQuoted(TABWERK_OBJCOPY) + " --add-section " +
             ShellQuoted(std::string(platform::version_block::kSectionName) + "=" + block_file) +
             " " + ShellQuoted(VersionFixture("without_block")) + " " + ShellQuoted(out));
  return out;
}

std::vector<ReadelfSection> ReadelfSections(const std::string& file) {
  // "  [27] .tabwerk_version  PROGBITS  0000000000000000 003037 000278 00      0   0  1"
  static const std::regex kLine(
      R"(\[\s*(\d+)\]\s+(\.\S*)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Za-z]*)\s+\d)");
  std::vector<ReadelfSection> sections;
  std::istringstream lines(
      RunCommand(ShellQuoted(TABWERK_READELF) + " -S -W " + ShellQuoted(file)));
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // Skips headings, the legend and sections without a name that starts with a dot.
    if (!std::regex_search(line, match, kLine)) continue;
    sections.push_back({static_cast<unsigned>(std::stoul(match[1])), match[2], match[3],
                        std::stoull(match[4], nullptr, 16), std::stoull(match[5], nullptr, 16),
                        match[6]});
  }
  return sections;
}

}  // namespace tabwerk::test
