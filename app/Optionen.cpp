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
#include "window_rules/design.h"

namespace app {
namespace {

namespace design = window_rules::design::options_dialog;

QPoint ToQt(window_rules::design::Point at) { return {at.x, at.y}; }
QRect ToQt(window_rules::design::Rect place) {
  return {place.left, place.top, place.width, place.height};
}

// The format box's items, in the order of conversion::WorkbookFormat.
constexpr conversion::WorkbookFormat kFormatItems[] = {conversion::WorkbookFormat::Xls,
                                                       conversion::WorkbookFormat::Xlsx};

// A label as wide as its text: the design widths cut the texts off in the
// fonts that stand in for "MS Sans Serif".
QLabel* CreateLabel(QWidget* dialog, const char* name, const char* caption, QPoint at) {
  auto* label = new QLabel(caption, dialog);
  label->setObjectName(name);
  label->setGeometry(QRect(at, QSize(label->sizeHint().width(), design::kLabelHeight)));
  return label;
}

}  // namespace

TfrmOptionen::TfrmOptionen(QWidget* parent, Prompts& prompts, HandlerGuard& guard)
    : QDialog(parent), guard_(guard) {
  setObjectName("frmOptionen");
  setWindowTitle(design::kCaption);
  // A fixed dialog frame: a close box, no minimize or maximize box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // Placed once; where the user moves it, it stays for later openings.
  move(ToQt(design::kFirstPlace));
  setFixedSize(design::kClientWidth, design::kClientHeight);
  CreateComponents(prompts);
}

void TfrmOptionen::CreateComponents(Prompts& prompts) {
  lbl1 = CreateLabel(this, "lbl1", design::kSourceLabel, ToQt(design::kSourceLabelAt));

  btnBack = new QPushButton(QString::fromUtf8(design::kBackCaption), this);
  btnBack->setObjectName("btnBack");
  btnBack->setGeometry(ToQt(design::kBackButton));
  // Neither a default button: Enter in a field does not close the dialog.
  btnBack->setAutoDefault(false);
  connect(btnBack, &QPushButton::clicked, this,
          [this] { guard_([this] { btnBackClick(btnBack); }); });

  lbl2 = CreateLabel(this, "lbl2", design::kTargetLabel, ToQt(design::kTargetLabelAt));

  edDatenZiel = new TDirectoryEdit(this, prompts, guard_);
  edDatenZiel->setObjectName("edDatenZiel");
  edDatenZiel->setGeometry(ToQt(design::kTargetField));

  edDatenQuelle = new TDirectoryEdit(this, prompts, guard_);
  edDatenQuelle->setObjectName("edDatenQuelle");
  edDatenQuelle->setGeometry(ToQt(design::kSourceField));

  // Alt+F, a key no other control of the dialog has, goes to the box.
  format_label_ =
      CreateLabel(this, "formatLabel", design::kFormatLabel, ToQt(design::kFormatLabelAt));
  format_box_ = new QComboBox(this);
  format_box_->setObjectName("formatBox");
  format_box_->setGeometry(ToQt(design::kFormatBox));
  for (auto format : kFormatItems) {
    format_box_->addItem(QString::fromUtf8(conversion::FormatTitle(format)));
  }
  format_label_->setBuddy(format_box_);

  // Each check box with its own access key, N, G and M: no other control
  // of the dialog has them.
  decimals_check_ = new QCheckBox(design::kDecimalsCaption, this);
  decimals_check_->setObjectName("decimalsCheck");
  decimals_check_->setGeometry(ToQt(design::kDecimalsBox));
  chart_check_ = new QCheckBox(QString::fromUtf8(design::kChartCaption), this);
  chart_check_->setObjectName("chartCheck");
  chart_check_->setGeometry(ToQt(design::kChartBox));
  continue_series_check_ = new QCheckBox(design::kContinueSeriesCaption, this);
  continue_series_check_->setObjectName("continueSeriesCheck");
  continue_series_check_->setGeometry(ToQt(design::kContinueSeriesBox));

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
