#pragma once
// TDirectoryEdit, the directory field of the options dialog: a one-line
// text field with a folder button at its right end that opens the folder
// chooser. Besides its text it holds InitialDir, where the chooser starts
// while the text is empty.

#include <QLineEdit>
#include <string>

namespace app {

class HandlerGuard;
class Prompts;

class TDirectoryEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The chooser is asked for through `prompts`; the button's click is
  // entered through `guard`.
  TDirectoryEdit(QWidget* parent, Prompts& prompts, HandlerGuard& guard);

  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string dir) { initial_dir_ = std::move(dir); }

  // What the folder button does: shows the chooser and, when the user
  // confirms a folder, takes it as the text (and as InitialDir when it
  // exists). The focus returns to the field.
  void Browse();

  // The folder the chooser starts in: the text, else InitialDir, else the
  // root; the root also when that is no existing directory.
  std::string StartFolder() const;

 private:
  Prompts& prompts_;
  std::string initial_dir_;
};

}  // namespace app
