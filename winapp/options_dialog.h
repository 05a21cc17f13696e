#pragma once
// TfrmOptionen, the options dialog in which the user edits the source and
// target directories, chooses the workbook format, whether readings keep
// their decimals, whether an .xlsx workbook gets a chart and whether a
// merge continues same-named series. The main window shows it modally from
// its "Optionen" button through Edit. The dialog has no Cancel; however it
// is closed ("&Zurück", the close box, Alt+Z), what its controls show is
// what counts; Escape does nothing, and Enter in a field does not close it.
//
// Its controls carry the ids of winapp/control_ids.h, in the tab order
// "&Zurück", edDatenZiel, edDatenQuelle, the format box and the three
// check boxes; each directory field has a folder button at its right end
// that opens the folder chooser through Prompts.

#include <windows.h>

#include <memory>
#include <string>

#include "winapp/button_pictures.h"
#include "winapp/window_metrics.h"
#include "window_rules/settings.h"

namespace winapp {

class HandlerGuard;
class Prompts;

class TfrmOptionen {
 public:
  // The folder chooser goes through `prompts`; every handler is entered
  // through `guard`.
  TfrmOptionen(Prompts& prompts, HandlerGuard& guard);

  // Shows the dialog modally over `owner` with `settings` and returns them
  // as the user left them.
  window_rules::Settings Edit(HWND owner, const window_rules::Settings& settings);

 private:
  // A directory field, TDirectoryEdit: the edit control, its folder button
  // and InitialDir, where the chooser starts while the text is empty.
  struct DirectoryField {
    HWND edit = nullptr;
    HWND browse = nullptr;
    std::string initial_dir;
  };

  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleCommand(int id);

  // Makes, places and fills the controls when the dialog opens.
  void FormCreate();
  void CreateComponents();
  // Sizes the dialog for `dpi` with its top left corner at `at` and places
  // every control, the fonts and the folder pictures too.
  void LayOut(UINT dpi, POINT at);

  void FormShow();
  // Takes what the controls show, however the dialog was closed, and where
  // it was left.
  void FormDestroy();
  void btnBackClick();

  // What a folder button does: shows the chooser and, when the user
  // confirms a folder, takes it as the field's text (and as InitialDir when
  // it exists). The focus returns to the field.
  void Browse(DirectoryField& field);
  // The folder the chooser starts in: the text, else InitialDir, else the
  // current drive's root; the root also when that is no existing directory.
  static std::string StartFolder(const DirectoryField& field);
  // The directory `field` holds: `before` while its text is the one
  // `before` gives, so that a setting the user left alone stays as it was.
  static std::string TakeDirectory(const DirectoryField& field, const std::string& before);

  Prompts& prompts_;
  HandlerGuard& guard_;
  // Where the user last left the dialog, in screen coordinates; it opens
  // there again. Nothing before the first opening.
  bool placed_ = false;
  POINT place_{};

  // While the dialog is open: its window, the settings it shows (and, once
  // it is closed, the ones it gives), and its controls in the order of the
  // dialog's description.
  HWND owner_ = nullptr;
  HWND handle_ = nullptr;
  // Whether the controls were made and show the settings.
  bool opened_ = false;
  window_rules::Settings edited_;
  HWND lbl1 = nullptr;
  HWND btnBack = nullptr;
  HWND lbl2 = nullptr;
  DirectoryField edDatenZiel;
  DirectoryField edDatenQuelle;
  HWND format_label_ = nullptr;
  HWND format_box_ = nullptr;
  HWND decimals_check_ = nullptr;
  HWND chart_check_ = nullptr;
  HWND continue_series_check_ = nullptr;

  UINT dpi_ = kDesignDpi;
  OwnedFont font_;
  // The folder buttons' picture, at the dialog's dpi.
  std::unique_ptr<ButtonPicture> folder_picture_;
};

}  // namespace winapp
