#pragma once
// Answers the real modal dialogs of a test as a user would. Each step waits
// until a dialog of its class is the active modal widget, shown on the
// screen and the active window, then acts on it; the steps run in order.
// The driver gives up when a step's action fails the running test, when a
// step finds no dialog of its class in time, or when a dialog shows that no
// step is left for; from then on it closes every modal dialog that shows
// while it lives, so the code under test runs to its end and the test
// cannot hang. Failure() says why.

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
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
  // Whether `dialog` is the next step's and still shown.
  bool IsNextDialog(QWidget* dialog) const;
  void Act(const QPointer<QWidget>& dialog);
  void GiveUp(const QString& why);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  // The dialog the last step acted on; the next step takes it only once
  // another one has been acted on.
  QPointer<QWidget> last_target_;
  bool acting_ = false;  // a scheduled action has not started yet
  bool gave_up_ = false;
  QString failure_;
  QTimer timer_;
  // Since the driver was made or its last step acted: the fallback's only
  // measure, for a dialog that never comes or is never answered.
  QElapsedTimer waiting_;
};

}  // namespace tabwerk::test
