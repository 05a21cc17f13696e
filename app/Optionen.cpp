#include "app/Optionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <iterator>

#include "app/DirectoryEdit.h"
#include "app/HandlerGuard.h"
#include "app/QtPath.h"
#include "app/WindowFont.h"

namespace app {
namespace {

// The dialog's design sizes, in pixels at 96 dpi.
constexpr int kLeft = 595;
constexpr int kTop = 281;
constexpr int kClientWidth = 349;
constexpr int kClientHeight = 177;
constexpr QPoint kSourceLabelAt{12, 12};
constexpr QPoint kTargetLabelAt{12, 44};
constexpr QPoint kFormatLabelAt{12, 76};
constexpr int kLabelHeight = 13;
constexpr QRect kSourceField{76, 8, 271, 21};
constexpr QRect kTargetField{76, 40, 271, 21};
constexpr QRect kFormatBox{76, 72, 271, 21};
// The check boxes in line with the labels, one row each, the last in the
// button's row; the button keeps to the dialog's bottom right corner.
constexpr QRect kDecimalsBox{12, 103, 265, 17};
constexpr QRect kChartBox{12, 127, 265, 17};
constexpr QRect kContinueSeriesBox{12, 151, 265, 17};
constexpr QRect kBackButton{286, 147, 60, 25};

// The format box's items, in the order of conversion::WorkbookFormat.
constexpr conversion::WorkbookFormat kFormatItems[] = {conversion::WorkbookFormat::Xls,
                                                       conversion::WorkbookFormat::Xlsx};

// A label as wide as its text: the design widths cut the texts off in the
// fonts that stand in for "MS Sans Serif".
QLabel* CreateLabel(QWidget* dialog, const char* name, const char* caption, QPoint at) {
  auto* label = new QLabel(caption, dialog);
  label->setObjectName(name);
  label->setGeometry(QRect(at, QSize(label->sizeHint().width(), kLabelHeight)));
  return label;
}

}  // namespace

TfrmOptionen::TfrmOptionen(QWidget* parent, Prompts& prompts, HandlerGuard& guard)
    : QDialog(parent), guard_(guard) {
  setObjectName("frmOptionen");
  setWindowTitle("Optionen");
  // A fixed dialog frame: a close box, no minimize or maximize box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // Placed once; where the user moves it, it stays for later openings.
  move(kLeft, kTop);
  setFixedSize(kClientWidth, kClientHeight);
  CreateComponents(prompts);
}

void TfrmOptionen::CreateComponents(Prompts& prompts) {
  lbl1 = CreateLabel(this, "lbl1", "Datenquelle", kSourceLabelAt);

  btnBack = new QPushButton(QString::fromUtf8("&Zurück"), this);
  btnBack->setObjectName("btnBack");
  btnBack->setGeometry(kBackButton);
  // Neither a default button: Enter in a field does not close the dialog.
  btnBack->setAutoDefault(false);
  connect(btnBack, &QPushButton::clicked, this,
          [this] { guard_([this] { btnBackClick(btnBack); }); });

  lbl2 = CreateLabel(this, "lbl2", "Datenziel", kTargetLabelAt);

  edDatenZiel = new TDirectoryEdit(this, prompts, guard_);
  edDatenZiel->setObjectName("edDatenZiel");
  edDatenZiel->setGeometry(kTargetField);

  edDatenQuelle = new TDirectoryEdit(this, prompts, guard_);
  edDatenQuelle->setObjectName("edDatenQuelle");
  edDatenQuelle->setGeometry(kSourceField);

  // Alt+F, a key no other control of the dialog has, goes to the box.
  format_label_ = CreateLabel(this, "formatLabel", "Datei&format", kFormatLabelAt);
  format_box_ = new QComboBox(this);
  format_box_->setObjectName("formatBox");
  format_box_->setGeometry(kFormatBox);
  for (auto format : kFormatItems) {
    format_box_->addItem(QString::fromUtf8(conversion::FormatTitle(format)));
  }
  format_label_->setBuddy(format_box_);

  // Each check box with its own access key, N, G and M: no other control
  // of the dialog has them.
  decimals_check_ = new QCheckBox("Messwerte mit &Nachkommastellen", this);
  decimals_check_->setObjectName("decimalsCheck");
  decimals_check_->setGeometry(kDecimalsBox);
  chart_check_ = new QCheckBox(QString::fromUtf8("Dia&gramm einfügen"), this);
  chart_check_->setObjectName("chartCheck");
  chart_check_->setGeometry(kChartBox);
  continue_series_check_ = new QCheckBox("Gleichnamige &Messreihen fortsetzen", this);
  continue_series_check_->setObjectName("continueSeriesCheck");
  continue_series_check_->setGeometry(kContinueSeriesBox);

  // The button first, so it has the focus when the dialog first opens; the
  // format and the check boxes after the directories.
  setTabOrder(btnBack, edDatenZiel);
  setTabOrder(edDatenZiel, edDatenQuelle);
  setTabOrder(edDatenQuelle, format_box_);
  setTabOrder(format_box_, decimals_check_);
  setTabOrder(decimals_check_, chart_check_);
  setTabOrder(chart_check_, continue_series_check_);
}

window_rules::Settings TfrmOptionen::Edit(const window_rules::Settings& settings) {
  edDatenQuelle->SetInitialDir(settings.FSourceDir);
  edDatenZiel->SetInitialDir(settings.FTargetDir);
  const conversion::RunOptions& shown = settings.run_options;
  format_box_->setCurrentIndex(
      static_cast<int>(std::find(std::begin(kFormatItems), std::end(kFormatItems), shown.format) -
                       std::begin(kFormatItems)));
  decimals_check_->setChecked(shown.decimals);
  chart_check_->setChecked(shown.chart);
  continue_series_check_->setChecked(shown.continue_series);
  exec();  // however it was closed, the texts, the format chosen and the check boxes count
  window_rules::Settings edited = settings;
  edited.FSourceDir = TakeDirectory(*edDatenQuelle, settings.FSourceDir);
  edited.FTargetDir = TakeDirectory(*edDatenZiel, settings.FTargetDir);
  conversion::RunOptions& chosen = edited.run_options;
  chosen.format = kFormatItems[format_box_->currentIndex()];
  chosen.decimals = decimals_check_->isChecked();
  chosen.chart = chart_check_->isChecked();
  chosen.continue_series = continue_series_check_->isChecked();
  return edited;
}

std::string TfrmOptionen::TakeDirectory(const TDirectoryEdit& field, const std::string& before) {
  const QString text = field.text();
  return text == QtPath(before) ? before : SystemPath(text);
}

void TfrmOptionen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show is the window manager's restoring, not a showing.
  if (!event->spontaneous()) guard_([this] { FormShow(this); });
}

void TfrmOptionen::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) return;
  QDialog::keyPressEvent(event);
}

void TfrmOptionen::FormShow(QObject* /*Sender*/) {
  edDatenZiel->setText(QtPath(edDatenZiel->InitialDir()));
  edDatenQuelle->setText(QtPath(edDatenQuelle->InitialDir()));
}

// The close box's path; it ends the modal run.
void TfrmOptionen::btnBackClick(QObject* /*Sender*/) { close(); }

}  // namespace app
