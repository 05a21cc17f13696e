#include "app/ZarnMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Glyphs.h"
#include "app/OpenDialog.h"
#include "app/Optionen.h"
#include "app/Prompts.h"
#include "app/QtPath.h"
#include "app/StatusBarX.h"
#include "app/WindowFont.h"
#include "window_rules/caption.h"
#include "window_rules/design.h"
#include "window_rules/drops.h"
#include "window_rules/error_box.h"
#include "window_rules/glyphs.h"

namespace app {
namespace {

namespace design = window_rules::design::main_window;

// "Datei" and "Konvert" side by side, "Optionen" after them.
constexpr int kGapAfterLoad = design::kKonvLeft - design::kLoadLeft - design::kButtonWidth;
constexpr int kGapAfterKonv = design::kOptionenLeft - design::kKonvLeft - design::kButtonWidth;

// "Courier New", else its metric twin Liberation Mono.
QFont LogFont() {
  QFont font;
  font.setFamilies({"Courier New", "Liberation Mono"});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(window_rules::design::kLogFontPixels);
  return font;
}

// File names compared as Qt compares texts with letter case ignored.
int CompareNamesCaseBlind(const std::string& a, const std::string& b) {
  return QtPath(a).compare(QtPath(b), Qt::CaseInsensitive);
}

QPushButton* CreateButton(QWidget* panel, const char* name, const char* caption,
                          const QIcon& glyph) {
  auto* button = new QPushButton(QString::fromUtf8(caption), panel);
  button->setObjectName(name);
  button->setFixedSize(design::kButtonWidth, design::kButtonHeight);
  button->setIcon(glyph);
  button->setIconSize(QSize(window_rules::kGlyphSize, window_rules::kGlyphSize));
  return button;
}

}  // namespace

TfrmZarnKonv::TfrmZarnKonv(StartInfo start, Prompts& prompts,
                           spreadsheet::ApplicationFactory start_application, Clock clock)
    : start_(std::move(start)),
      prompts_(prompts),
      guard_(prompts, *this, QString::fromStdString(window_rules::BoxCaption(start_.program_file))),
      clock_(std::move(clock)),
      chosen_files_(CompareNamesCaseBlind),
      engine_(*this, std::move(start_application)) {
  CreateComponents();
  LayOutComponents();
  ConnectHandlers();
  guard_([this] { FormCreate(this); });
  // The program's second window, created after the main window's creation
  // has ended, as at the original's start.
  frmOptionen = new TfrmOptionen(this, prompts_, guard_);
}

TfrmZarnKonv::~TfrmZarnKonv() = default;

// ---- the window's description ----

void TfrmZarnKonv::CreateComponents() {
  setObjectName("frmZarnKonv");
  setWindowTitle(window_rules::kWindowTitle);
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setAcceptDrops(true);
  // The frame's corner at the design position, the client area at the
  // design size, at every start.
  move(design::kPlace.x, design::kPlace.y);
  resize(design::kClientWidth, design::kClientHeight);

  dlgOpen = new TOpenDialog(this);
  dlgOpen->setObjectName("dlgOpen");
  dlgOpen->setWindowTitle(QString::fromUtf8(window_rules::kOpenTitle));
  dlgOpen->setNameFilter(
      QString("%1 (%2)").arg(design::kOpenFilterName, design::kOpenFilterPattern));
  dlgOpen->setOption(QFileDialog::HideNameFilterDetails);  // shows only the name
  dlgOpen->SetDefaultExt(window_rules::kDefaultExt);

  mmo1 = new QPlainTextEdit(this);
  mmo1->setObjectName("mmo1");
  mmo1->setFont(LogFont());
  mmo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmo1->setTabChangesFocus(true);  // Tab moves on, as in every other control
  mmo1->setPlainText(design::kInitialLog);
  log_has_lines_ = true;
  // Files dropped onto the log are the window's, not text for the log.
  mmo1->setAcceptDrops(false);

  pnlTop = new QFrame(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlTop->setFixedHeight(design::kPanelHeight);

  btnClose = CreateButton(pnlTop, "btnClose", design::kCloseCaption, DoorGlyph());
  btnKonv = CreateButton(pnlTop, "btnKonv", design::kKonvCaption, QIcon());
  btnLoad = CreateButton(pnlTop, "btnLoad", design::kLoadCaption, OpenFolderGlyph());

  sb1 = new TStatusBarX(this);
  sb1->setObjectName("sb1");
  sb1->setFixedHeight(design::kStatusHeight);

  btnOptionen = CreateButton(pnlTop, "btnOptionen", design::kOptionenCaption, CogwheelsGlyph());

  // Permanent, so that the line's text does not hide it; shown during runs.
  progress_bar_ = new QProgressBar(sb1);
  progress_bar_->setObjectName("progressBar");
  progress_bar_->setRange(0, window_rules::kProgressBarMax);
  progress_bar_->setFixedSize(design::kProgressWidth, design::kProgressHeight);
  progress_bar_->hide();
  sb1->addPermanentWidget(progress_bar_);
}

void TfrmZarnKonv::LayOutComponents() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(pnlTop);
  column->addWidget(mmo1, 1);
  column->addWidget(sb1);

  // Positions count from the panel's outer edge, its bevel included.
  const int bevel = pnlTop->frameWidth();
  auto* bar = new QHBoxLayout(pnlTop);
  bar->setContentsMargins(design::kLoadLeft - bevel, design::kButtonTop - bevel,
                          design::kCloseRightGap - bevel, 0);
  bar->setSpacing(0);
  bar->addWidget(btnLoad, 0, Qt::AlignTop);
  bar->addSpacing(kGapAfterLoad);
  bar->addWidget(btnKonv, 0, Qt::AlignTop);
  bar->addSpacing(kGapAfterKonv);
  bar->addWidget(btnOptionen, 0, Qt::AlignTop);
  bar->addStretch(1);
  bar->addWidget(btnClose, 0, Qt::AlignTop);

  // The memo first, then the panel: "&Beenden", "Konvert", "Datei", "Optionen".
  setTabOrder(mmo1, btnClose);
  setTabOrder(btnClose, btnKonv);
  setTabOrder(btnKonv, btnLoad);
  setTabOrder(btnLoad, btnOptionen);
}

void TfrmZarnKonv::ConnectHandlers() {
  ConnectClick(btnLoad, &TfrmZarnKonv::btnLoadClick);
  ConnectClick(btnKonv, &TfrmZarnKonv::btnKonvClick);
  ConnectClick(btnOptionen, &TfrmZarnKonv::btnOptionenClick);
  ConnectClick(btnClose, &TfrmZarnKonv::btnCloseClick);
  dlgOpen->SetOnCanClose([this](QObject* Sender, bool& CanClose) {
    // A check that fails keeps the dialog open.
    if (!guard_([&] { dlgOpenCanClose(Sender, CanClose); })) CanClose = false;
  });
}

void TfrmZarnKonv::ConnectClick(QPushButton* button, void (TfrmZarnKonv::*handler)(QObject*)) {
  connect(button, &QPushButton::clicked, this,
          [this, button, handler] { guard_([&] { (this->*handler)(button); }); });
}

// ---- window events ----

bool TfrmZarnKonv::event(QEvent* event) {
  // The window's request to paint itself, passed on to the next pass.
  if (event->type() == QEvent::UpdateRequest && paint_later_) {
    paint_later_ = false;
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    return true;
  }
  return QWidget::event(event);
}

void TfrmZarnKonv::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show is the window manager's restoring, not a showing.
  if (!event->spontaneous()) guard_([this] { FormShow(this); });
}

void TfrmZarnKonv::closeEvent(QCloseEvent* event) {
  // Granted only when the close query allows it and FormClose completes.
  event->ignore();
  guard_([&] {
    bool can_close = true;
    FormCloseQuery(this, can_close);
    if (!can_close) return;
    FormClose(this);
    event->accept();
  });
}

// ---- handlers ----

void TfrmZarnKonv::FormCreate(QObject* /*Sender*/) { chosen_files_.Preselect(start_.arguments); }

void TfrmZarnKonv::FormShow(QObject* /*Sender*/) {
  LoadSettings();
  setWindowTitle(QString::fromStdString(window_rules::MainCaption()));
  btnLoadClick(nullptr);
}

void TfrmZarnKonv::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
  CanClose = run_.CanClose();
}

// A save that fails ends this with its error, which keeps the window open;
// the next close finds nothing to release and tries the save again.
void TfrmZarnKonv::FormClose(QObject* /*Sender*/) {
  engine_.ReleaseApplication();
  SaveSettings();
}

void TfrmZarnKonv::btnLoadClick(QObject* Sender) {
  StartLog();
  // Called without a sender at start: a file from the command line is
  // taken without a dialog.
  if (chosen_files_.ShowsOpenDialog(Sender != nullptr)) {
    if (dlgOpen->InitialDir().empty()) dlgOpen->SetInitialDir(settings_.FSourceDir);
    if (prompts_.RunOpenDialog(*dlgOpen)) chosen_files_.Choose(dlgOpen->Files());
  }
  LogSourceFiles();
}

void TfrmZarnKonv::dlgOpenCanClose(QObject* /*Sender*/, bool& CanClose) {
  CanClose = AskTakeOtherFiles(dlgOpen, dlgOpen->Files());
}

void TfrmZarnKonv::btnKonvClick(QObject* /*Sender*/) {
  SetRunUnderway(true);
  progress_ = 0;
  progress_bar_->setValue(progress_);
  progress_bar_->show();
  try {
    engine_.RunConversion();
  } catch (...) {
    EndRun();
    throw;  // to the error box, which thus finds the buttons enabled again
  }
  EndRun();
}

// Also during a run, which waits until the dialog is closed and then saves
// into the target directory chosen there.
void TfrmZarnKonv::btnOptionenClick(QObject* /*Sender*/) {
  if (settings_.TakeEdited(frmOptionen->Edit(settings_))) {
    dlgOpen->SetInitialDir(settings_.FSourceDir);
  }
}

// The close box's path: closeEvent asks FormCloseQuery.
void TfrmZarnKonv::btnCloseClick(QObject* /*Sender*/) { close(); }

// ---- files dropped onto the window ----

void TfrmZarnKonv::dragEnterEvent(QDragEnterEvent* event) {
  // Refused, the cursor says so.
  if (!AcceptDrop(*event)) event->ignore();
}

void TfrmZarnKonv::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptDrop(*event)) event->ignore();
}

void TfrmZarnKonv::dropEvent(QDropEvent* event) {
  if (!AcceptDrop(*event)) {
    event->ignore();
    return;
  }
  const std::vector<std::string> files = *DroppedFiles(*event->mimeData());
  // Taken once the drop has ended, so that the question does not hold the
  // program the files came from.
  QTimer::singleShot(0, this, [this, files] { guard_([&] { TakeDroppedFiles(files); }); });
}

bool TfrmZarnKonv::AcceptDrop(QDropEvent& event) const {
  if (!DroppedFiles(*event.mimeData())) return false;
  // Never a move: the file stays where it is.
  const Qt::DropActions actions = event.possibleActions();
  if (actions.testFlag(Qt::CopyAction)) {
    event.setDropAction(Qt::CopyAction);
  } else if (actions.testFlag(Qt::LinkAction)) {
    event.setDropAction(Qt::LinkAction);
  } else {
    return false;
  }
  event.accept();
  return true;
}

std::optional<std::vector<std::string>> TfrmZarnKonv::DroppedFiles(const QMimeData& mime) const {
  std::vector<window_rules::DroppedItem> items;
  for (const QUrl& url : mime.urls()) {
    if (url.isLocalFile()) {
      items.push_back({true, SystemPath(url.toLocalFile())});
    } else {
      items.push_back({});
    }
  }
  return window_rules::AcceptedDrop(run_, items);
}

void TfrmZarnKonv::TakeDroppedFiles(const std::vector<std::string>& files) {
  if (RunUnderway()) return;  // a run began before the drop was taken
  if (!AskTakeOtherFiles(this, files)) return;
  StartLog();
  chosen_files_.Choose(files);
  LogSourceFiles();
}

// ---- the engine's host ----

void TfrmZarnKonv::AddLogLine(const std::string& text) {
  QTextCursor end(mmo1->document());
  end.movePosition(QTextCursor::End);
  if (log_has_lines_) end.insertBlock();
  end.insertText(QString::fromStdString(text));
  log_has_lines_ = true;
  mmo1->setTextCursor(end);
  mmo1->ensureCursorVisible();
}

void TfrmZarnKonv::SetStatusText(const std::string& text) {
  status_text_ = text;
  if (status_pace_.ShowsNow(text.empty(), clock_())) ShowPendingStatus();
}

void TfrmZarnKonv::SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) {
  progress_ = window_rules::ProgressBarValue(bytes_read, bytes_total);
}

void TfrmZarnKonv::ProcessMessages() {
  if (message_slice_.TakeOffer(run_, clock_)) ProcessPendingMessages();
}

void TfrmZarnKonv::ShowMessage(const std::string& text) {
  ShowPendingStatus();  // the box finds the status line where the run stopped
  prompts_.ShowMessage(this, guard_.application_title(), QString::fromStdString(text));
}

// ---- the settings file ----

void TfrmZarnKonv::LoadSettings() { settings_ = window_rules::Settings::Load(start_.program_file); }

void TfrmZarnKonv::SaveSettings() { settings_.Save(start_.program_file); }

conversion::RunOptions TfrmZarnKonv::Options() const { return settings_.run_options; }

// ---- helpers ----

void TfrmZarnKonv::SetRunUnderway(bool underway) {
  const window_rules::RunButtons buttons = run_.SetUnderway(underway);
  btnKonv->setEnabled(buttons.konv_enabled);
  btnLoad->setEnabled(buttons.load_enabled);
}

void TfrmZarnKonv::ProcessPendingMessages() {
  QCoreApplication::processEvents();
  message_slice_.Processed(clock_());
}

void TfrmZarnKonv::EndRun() {
  // The run's last call may have found its slice unused: what it held back
  // is still answered before the run ends. The window is painted once the
  // run has ended, as it would be after a pass: a pass that paints costs as
  // much as a short run.
  if (message_slice_.HeldBack()) {
    paint_later_ = true;
    ProcessPendingMessages();
    paint_later_ = false;
  }
  message_slice_.RunEnded();
  progress_bar_->hide();
  SetRunUnderway(false);
}

void TfrmZarnKonv::StartLog() {
  ClearLog();
  for (const std::string& line : window_rules::LogHeader(settings_.run_options.format)) {
    AddLogLine(line);
  }
}

void TfrmZarnKonv::LogSourceFiles() {
  for (const std::string& line : chosen_files_.LogLines()) AddLogLine(line);
}

bool TfrmZarnKonv::AskTakeOtherFiles(QWidget* parent, const std::vector<std::string>& files) {
  const std::optional<std::string> question = window_rules::OtherExtensionsQuestion(files);
  return !question || prompts_.AskWarning(parent, window_rules::kWarningCaption,
                                          QString::fromStdString(*question));
}

void TfrmZarnKonv::ClearLog() {
  mmo1->clear();
  log_has_lines_ = false;
}

void TfrmZarnKonv::ShowPendingStatus() {
  sb1->showMessage(QString::fromStdString(status_text_));
  progress_bar_->setValue(progress_);
}

}  // namespace app
