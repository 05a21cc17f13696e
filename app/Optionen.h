#pragma once
// TfrmOptionen, the options dialog in which the user edits the source and
// target directories, chooses the workbook format, whether readings keep
// their decimals, whether an .xlsx workbook gets a chart and whether a
// merge continues same-named series. The main window creates it hidden at
// start and shows it modally from its "Optionen" button through Edit. The
// dialog has no Cancel; however it is closed, what its controls show is
// what counts.

#include <QDialog>
#include <string>

#include "window_rules/settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class HandlerGuard;
class Prompts;
class TDirectoryEdit;

class TfrmOptionen : public QDialog {
  Q_OBJECT

 public:
  // The folder chooser goes through `prompts`; every handler is entered
  // through `guard`.
  TfrmOptionen(QWidget* parent, Prompts& prompts, HandlerGuard& guard);

  // Shows the dialog modally with `settings` and returns them as the user
  // left them: each directory field starts from its setting (its
  // InitialDir) and gives its text when the dialog closes; the format box
  // starts from the workbook format and gives the one chosen, each check
  // box starts from its setting and gives its state.
  window_rules::Settings Edit(const window_rules::Settings& settings);

  // The controls in the order of the dialog's description.
  QLabel* lbl1 = nullptr;
  QPushButton* btnBack = nullptr;
  QLabel* lbl2 = nullptr;
  TDirectoryEdit* edDatenZiel = nullptr;
  TDirectoryEdit* edDatenQuelle = nullptr;

  // The controls added since, in our style. The third row: the workbook
  // format, "Excel 97 (.xls)" (item 0) or "Excel-Arbeitsmappe (.xlsx)"
  // (item 1), with Alt+F.
  QLabel* format_label_ = nullptr;
  QComboBox* format_box_ = nullptr;
  // Whether readings keep their decimals, with Alt+N.
  QCheckBox* decimals_check_ = nullptr;
  // "Diagramm einfügen": a chart sheet of the series in an .xlsx workbook,
  // with Alt+G.
  QCheckBox* chart_check_ = nullptr;
  // "Gleichnamige Messreihen fortsetzen": in a merge, a later file's series
  // goes on in the column of an earlier one with the same name and
  // description; with Alt+M.
  QCheckBox* continue_series_check_ = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape does nothing: the dialog has no cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateComponents(Prompts& prompts);
  void FormShow(QObject* Sender);
  void btnBackClick(QObject* Sender);

  // The directory `field` holds: `before` while its text is the one
  // `before` gives, so that a path that is no valid UTF-8 stays as it was
  // when the user left it alone.
  static std::string TakeDirectory(const TDirectoryEdit& field, const std::string& before);

  HandlerGuard& guard_;
};

}  // namespace app
