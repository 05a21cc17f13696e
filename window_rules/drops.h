#pragma once
// Files dropped onto the window (from a file manager). They are taken as if
// chosen with "Datei", or the drop is refused whole, and the cursor says so.

#include <optional>
#include <string>
#include <vector>

#include "window_rules/run_state.h"

namespace window_rules {

// One item of a drop, as the toolkit names it.
struct DroppedItem {
  // Whether it is a file of this machine, not an address elsewhere.
  bool local_file = false;
  // The local file's path; empty for any other item.
  std::string path;
};

// The files of a drop, in the drop's order; nothing when it is refused: an
// empty drop, any drop during a run, and one with an item that is no local
// file, a file that does not exist or a folder.
std::optional<std::vector<std::string>> AcceptedDrop(const RunState& run,
                                                     const std::vector<DroppedItem>& items);

}  // namespace window_rules
