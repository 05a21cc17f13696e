#pragma once
// Fail points: named places where a test build makes an operation fail on
// purpose, to prove what the program does then. Only the tests' twins of
// the libraries are compiled with TABWERK_FAIL_POINTS (tabwerk_library() in
// the top CMakeLists.txt); in the program TABWERK_FAIL_POINT expands to
// nothing and costs nothing.
//
// A test arms a site with a fault; every pass of the site counts, and the
// armed pass (and the passes after it, for a fault of several strikes) runs
// the fault's action and then the site's reaction, which makes the
// operation fail the way it would fail for real. Each pass names what it
// is about to do, so that a test can tell the passes apart.
//
// kFileWrite stands in for a full disk where the system has no file size
// limit to make one (Windows): the struck write fails with the fault's
// error number and writes nothing.

#ifdef TABWERK_FAIL_POINTS

#include <cerrno>
#include <functional>

namespace platform::fail_points {

enum class Site {
  kCellOperation,  // each cell operation of the spreadsheet's object model
  kFileCreation,   // creating the new file of an atomic replace
  kInputReopen,    // just before the conversion opens its input again
  kFileWrite,      // each write of the program's own files (platform/file_io.h)
};

// The message of a fault that raises an exception.
inline constexpr const char* kFaultText = "eingespielter Testfehler";

struct Fault {
  int on_pass = 0;       // the first pass that strikes, counted from 1; 0: none
  int strikes = 1;       // how many passes in a row strike from there
  int error_number = 0;  // what a failing system call reports
  // Runs at each strike, before the reaction, with what the pass names.
  std::function<void(const char* what)> action = {};
  // Runs at every pass, struck or not, before the action: a census of the
  // passes.
  std::function<void(const char* what)> observer = {};
};

namespace detail {
struct State {
  Fault fault;
  int passes = 0;
};
inline constexpr int kSites = 4;
inline State states[kSites];
inline State& At(Site site) { return states[static_cast<int>(site)]; }
}  // namespace detail

// Arms `site` with `fault` and restarts its pass count.
inline void Arm(Site site, Fault fault) { detail::At(site) = {std::move(fault), 0}; }
// Disarms every site and restarts every count.
inline void DisarmAll() {
  for (detail::State& state : detail::states) state = {};
}
// The passes of `site` since it was last armed or disarmed.
inline int Passes(Site site) { return detail::At(site).passes; }
// The error number the fault armed at `site` reports.
inline int ErrorNumber(Site site) { return detail::At(site).fault.error_number; }

// The reaction of a system call struck at `site`: errno set to the fault's
// error number, and -1 returned.
inline int FailedCall(Site site) {
  errno = ErrorNumber(site);
  return -1;
}

// Counts a pass of `site`; true when the armed fault strikes at it, after
// running the fault's action.
inline bool Strikes(Site site, const char* what) {
  detail::State& state = detail::At(site);
  const int pass = ++state.passes;
  const Fault& fault = state.fault;
  if (fault.observer) fault.observer(what);
  if (fault.on_pass == 0 || pass < fault.on_pass || pass >= fault.on_pass + fault.strikes) {
    return false;
  }
  if (fault.action) fault.action(what);
  return true;
}

}  // namespace platform::fail_points

#define TABWERK_FAIL_POINT(site, what, reaction)                                       \
  do {                                                                                 \
    if (::platform::fail_points::Strikes(::platform::fail_points::Site::site, what)) { \
      reaction;                                                                        \
    }                                                                                  \
  } while (false)

#else

#define TABWERK_FAIL_POINT(site, what, reaction) static_cast<void>(0)

#endif
