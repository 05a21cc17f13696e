#pragma once
// Answers the real modal dialogs of a test as a user would. Each step waits
// until a dialog of its class is the active modal widget and then acts on
// it; the steps run in order. A step not reached in time closes every modal
// dialog, so the test cannot hang, and is reported by Failure().

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace tabwerk::test {

class ModalDriver : public QObject {
 public:
  ModalDriver();

  // Adds a step for the next modal dialog of class Dialog.
  template <class Dialog>
  ModalDriver& Then(std::function<void(Dialog&)> action) {
    steps_.push_back({&Dialog::staticMetaObject, [action = std::move(action)](QWidget& dialog) {
                        action(static_cast<Dialog&>(dialog));
                      }});
    return *this;
  }

  // True when every step has acted.
  bool Done() const { return next_ == steps_.size(); }
  // What went wrong, or empty.
  const QString& Failure() const { return failure_; }

 private:
  struct Step {
    const QMetaObject* dialog_class;
    std::function<void(QWidget&)> action;
  };

  void Poll();
  void GiveUp();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QWidget* last_target_ = nullptr;
  bool acting_ = false;  // a scheduled action has not started yet
  QString failure_;
  QTimer timer_;
  QElapsedTimer since_last_step_;
};

}  // namespace tabwerk::test
