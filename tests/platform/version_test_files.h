#pragma once
// The files the build makes for the version tests (small programs, each
// with the version block of its own description), and the system's
// binutils run on files the tests make.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabwerk::test {

// Returns the path of the test program built with the description
// tests/platform/version_fixtures/NAME.txt; "program" has the program's own
// description, "without_block" no version block.
std::string VersionFixture(std::string_view name);

// Returns the version block the build generated for the fixture "program".
std::string ProgramFixtureBlock();

// Runs `command` in the shell and returns its standard output; throws
// std::runtime_error when it exits with another status than 0.
std::string RunCommand(const std::string& command);

// Returns `text` in single quotes for the shell.
std::string ShellQuoted(std::string_view text);

// Writes to `out` the fixture "without_block" with `block` added (by
// objcopy) as its version section; returns `out`.
std::string WithVersionSection(const std::string& out, std::string_view block);

struct ReadelfSection {
  unsigned index;
  std::string name;
  std::string type;
  std::uint64_t offset;
  std::uint64_t size;
  std::string flags;
};

// Returns the named sections of `file` as `readelf -S -W` lists them.
std::vector<ReadelfSection> ReadelfSections(const std::string& file);

}  // namespace tabwerk::test
