#include "tests/app/modal_driver.h"

#include <QDialog>
#include <QTest>
#include <QWindow>

namespace tabwerk::test {
namespace {

constexpr int kPollMs = 10;
// Far beyond what any step takes on a busy machine, well within QtTest's
// limit for a test function.
constexpr qint64 kWaitLimitMs = 60000;

// The active modal dialog once it is on the screen: visible, and its window
// exposed, which happens in the event loop that its exec() runs.
QWidget* ShownModalDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return nullptr;
  const QWindow* window = modal->windowHandle();
  return window != nullptr && window->isExposed() ? modal : nullptr;
}

void CloseModalDialogs() {
  // Each one closed leaves the one below it on top.
  for (int open = 0; open < 10; ++open) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) break;
    dialog->done(QDialog::Rejected);
  }
}

}  // namespace

ModalDriver::ModalDriver() {
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
  timer_.start(kPollMs);
  waiting_.start();
}

void ModalDriver::Poll() {
  if (gave_up_) {
    CloseModalDialogs();
    return;
  }
  if (acting_) return;
  QWidget* shown = ShownModalDialog();
  if (IsNextDialog(shown)) {
    // A user's desktop gives the dialog on top the focus, also when the one
    // above it has closed; the step acts on it once it has it, so that what
    // it types goes where a user's typing would.
    if (!shown->isActiveWindow()) {
      shown->activateWindow();
      return;
    }
    acting_ = true;
    // The action may open a nested modal loop; running it from a call of
    // its own keeps this timer polling inside that loop. The driver is the
    // call's context, so it always comes, also when the dialog has gone.
    QTimer::singleShot(0, this, [this, dialog = QPointer<QWidget>(shown)] { Act(dialog); });
    return;
  }
  if (waiting_.elapsed() < kWaitLimitMs) return;
  if (!Done()) {
    GiveUp(QString("step %1 of %2 found no dialog of its class in time")
               .arg(next_ + 1)
               .arg(steps_.size()));
  } else if (shown != nullptr) {
    GiveUp(QString("%1 showed after the last step").arg(shown->metaObject()->className()));
  }
}

bool ModalDriver::IsNextDialog(QWidget* dialog) const {
  return dialog != nullptr && !Done() && dialog != last_target_ &&
         dialog->inherits(steps_[next_].dialog_class->className()) && dialog == ShownModalDialog();
}

void ModalDriver::Act(const QPointer<QWidget>& dialog) {
  acting_ = false;
  // Closed, covered or left since it was found: the step waits on.
  if (gave_up_ || !IsNextDialog(dialog) || !dialog->isActiveWindow()) return;
  const std::size_t index = next_++;
  last_target_ = dialog;
  waiting_.restart();
  const bool failed_before = QTest::currentTestFailed();
  steps_[index].action(*dialog);
  if (!failed_before && QTest::currentTestFailed()) {
    GiveUp(QString("step %1 of %2 failed").arg(index + 1).arg(steps_.size()));
  }
}

void ModalDriver::GiveUp(const QString& why) {
  failure_ = why;
  gave_up_ = true;
  CloseModalDialogs();
}

}  // namespace tabwerk::test
