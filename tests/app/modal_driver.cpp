#include "tests/app/modal_driver.h"

#include <QDialog>
#include <QPointer>

namespace tabwerk::test {
namespace {

constexpr int kPollMs = 10;
constexpr qint64 kStepTimeLimitMs = 10000;

}  // namespace

ModalDriver::ModalDriver() {
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
  timer_.start(kPollMs);
  since_last_step_.start();
}

void ModalDriver::Poll() {
  if (Done() || acting_) return;
  if (since_last_step_.elapsed() > kStepTimeLimitMs) {
    GiveUp();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() ||
      !modal->inherits(steps_[next_].dialog_class->className())) {
    return;
  }
  // A dialog just acted on is the next step's only once it has been left
  // for another one.
  if (modal == last_target_) return;
  last_target_ = modal;
  const std::size_t index = next_++;
  since_last_step_.restart();
  acting_ = true;
  // The action may open a nested modal loop; running it from a timer of its
  // own keeps this one polling inside that loop.
  QTimer::singleShot(0, modal, [this, modal = QPointer<QWidget>(modal), index] {
    acting_ = false;
    if (modal) steps_[index].action(*modal);
  });
}

void ModalDriver::GiveUp() {
  failure_ = QString("step %1 of %2 found no dialog of its class in time")
                 .arg(next_ + 1)
                 .arg(steps_.size());
  next_ = steps_.size();
  // Each one closed leaves the one below it on top.
  for (int open = 0; open < 10; ++open) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) break;
    dialog->done(QDialog::Rejected);
  }
}

}  // namespace tabwerk::test
