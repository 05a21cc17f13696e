#include "tests/app/window_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "app/OpenDialog.h"
#include "app/StatusBarX.h"

namespace tabwerk::test {

bool ScriptedPrompts::RunOpenDialog(app::TOpenDialog& dialog) {
  ++open_dialog_runs;
  if (on_open_dialog) on_open_dialog(dialog);
  while (!confirmations.empty()) {
    const std::vector<std::string> names = confirmations.front().names;
    confirmations.pop_front();
    if (names.front().empty()) return false;
    if (dialog.Confirm(names)) return true;
  }
  return false;
}

std::optional<std::string> ScriptedPrompts::ChooseFolder(QWidget* /*parent*/,
                                                         const std::string& start_folder) {
  folder_starts.push_back(start_folder);
  if (folder_answers.empty()) return std::nullopt;
  std::optional<std::string> answer = folder_answers.front();
  folder_answers.pop_front();
  return answer;
}

bool ScriptedPrompts::AskWarning(QWidget* /*parent*/, const QString& caption, const QString& text) {
  warnings.push_back({caption, text});
  if (warning_answers.empty()) return false;
  const bool yes = warning_answers.front();
  warning_answers.pop_front();
  return yes;
}

void ScriptedPrompts::ShowMessage(QWidget* /*parent*/, const QString& caption,
                                  const QString& text) {
  messages.push_back({caption, text});
}

void ScriptedPrompts::ShowError(QWidget* /*parent*/, const QString& caption, const QString& text) {
  errors.push_back({caption, text});
  if (on_error) on_error();
}

WindowUnderTest::WindowUnderTest(std::vector<std::string> arguments,
                                 spreadsheet::ApplicationFactory start_application,
                                 app::Prompts* other_prompts, app::TfrmZarnKonv::Clock clock)
    : window_(std::make_unique<app::TfrmZarnKonv>(
          app::TfrmZarnKonv::StartInfo{(target_dir.path() / "ZARN_Tabwerk").string(),
                                       std::move(arguments)},
          other_prompts != nullptr ? *other_prompts : prompts, std::move(start_application),
          std::move(clock))) {
  window_->SetTargetDir(target_dir.path().string());
}

QPushButton* WindowUnderTest::Button(const char* name) const {
  return window_->findChild<QPushButton*>(name);
}

QStringList WindowUnderTest::Log() const {
  return window_->findChild<QPlainTextEdit*>("mmo1")->toPlainText().split('\n');
}

QString WindowUnderTest::Status() const {
  return window_->findChild<app::TStatusBarX*>("sb1")->currentMessage();
}

void VerifyOtherExtensionWarning(const ScriptedPrompts& prompts, int other_extensions) {
  QCOMPARE(prompts.warnings.size(), std::size_t{other_extensions > 0 ? 1u : 0u});
  if (other_extensions == 0) return;
  QCOMPARE(prompts.warnings[0].caption, QString("Warnung"));
  QCOMPARE(prompts.warnings[0].text, other_extensions == 1
                                         ? kOtherExtensionWarning
                                         : OtherExtensionsWarning(other_extensions));
}

void VerifySelectionLog(const QStringList& log, const QString& file) {
  // Comes first because a wrong size ends the helper here, before the lines are indexed.
  QCOMPARE(log.size(), 6);
  QVERIFY2(log[0].startsWith("ZARN_Tabwerk"), qPrintable(log[0]));
  QVERIFY(!log[1].isEmpty());
  QCOMPARE(log[2], QString(64, '-'));
  QCOMPARE(log[3], QString());
  QCOMPARE(log[4], QString("Datei: "));
  QCOMPARE(log[5], file);
}

void VerifySeveralFilesLog(const QStringList& log, const QStringList& files) {
  QCOMPARE(log.size(), 5 + files.size());
  QVERIFY2(log[0].startsWith("ZARN_Tabwerk"), qPrintable(log[0]));
  QCOMPARE(log[2], QString(64, '-'));
  QCOMPARE(log[3], QString());
  QCOMPARE(log[4], QString("Dateien: "));
  QCOMPARE(log.mid(5), files);
}

namespace {

const QEvent::Type kPendingInput = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

DuringRun::DuringRun(WindowUnderTest& under_test, std::function<void()> action)
    : window_(under_test.window()), action_(std::move(action)) {
  PostPending();
}

bool DuringRun::event(QEvent* event) {
  if (event->type() != kPendingInput) return QObject::event(event);
  if (window_.RunUnderway()) {
    ++passes_;
    action_();
  }
  // After the action: one that processes events itself (a modal dialog's
  // loop) does not find the next one pending and cannot re-enter.
  PostPending();
  return true;
}

void DuringRun::PostPending() { QCoreApplication::postEvent(this, new QEvent(kPendingInput)); }

}  // namespace tabwerk::test
