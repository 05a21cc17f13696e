#include "window_rules/drops.h"

#include "platform/file_exists.h"

namespace window_rules {

std::optional<std::vector<std::string>> AcceptedDrop(const RunState& run,
                                                     const std::vector<DroppedItem>& items) {
  if (run.Underway() || items.empty()) return std::nullopt;
  std::vector<std::string> files;
  for (const DroppedItem& item : items) {
    // A folder is no existing file either.
    if (!item.local_file || !platform::FileExists(item.path)) return std::nullopt;
    files.push_back(item.path);
  }
  return files;
}

}  // namespace window_rules
