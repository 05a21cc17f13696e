/*
 * A click on the trailing folder action enters Browse through the guard. Browse starts the chooser
 * at StartFolder's answer and writes a confirmed folder back into the text.
 */
#include "app/DirectoryEdit.h"

#include <QAction>
#include <filesystem>
#include <optional>

#include "app/Glyphs.h"
#include "app/HandlerGuard.h"
#include "app/Prompts.h"
#include "app/QtPath.h"

namespace app {
namespace {

// The folder that stands for the root of the current drive.
constexpr const char* kRoot = "/";

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The chosen folder without a trailing "/", the root excepted.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // "/data//" has become "/data" here, while "//" has stopped at "/".
  return folder;
}

}  // namespace

TDirectoryEdit::TDirectoryEdit(QWidget* parent, Prompts& prompts, HandlerGuard& guard)
    : QLineEdit(parent), prompts_(prompts) {
  QAction* browse = addAction(OpenFolderGlyph(), QLineEdit::TrailingPosition);
  browse->setObjectName("browse");
  // The lambda keeps a reference to the guard, so the guard must outlive this field.
  connect(browse, &QAction::triggered, this, [this, &guard] { guard([this] { Browse(); }); });
}

std::string TDirectoryEdit::StartFolder() const {
  std::string folder = SystemPath(text());
  if (folder.empty()) folder = initial_dir_;
  if (!IsDirectory(folder)) folder = kRoot;  // an empty one too
  return folder;
}

void TDirectoryEdit::Browse() {
  if (const std::optional<std::string> chosen = prompts_.ChooseFolder(this, StartFolder())) {
    const std::string folder = WithoutTrailingSeparator(*chosen);
    setText(QtPath(folder));
    if (IsDirectory(folder)) initial_dir_ = folder;
  }
  // Reached after a cancel too, which leaves text and initial_dir_ untouched.
  setFocus();
}

}  // namespace app
