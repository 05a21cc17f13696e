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
  Prompts& prompts_;
  HandlerGuard& guard_;
  // Where the user last left the dialog, in screen coordinates; it opens
  // there again. Nothing before the first opening.
  bool placed_ = false;
  POINT place_{};
};

}  // namespace winapp
