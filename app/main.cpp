// ZARN_Tabwerk's entry point: Qt with German texts in its own dialogs, the
// main window (which creates the options dialog, hidden) and the message
// loop.

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/EventDispatcher.h"
#include "app/Prompts.h"
#include "app/ZarnMain.h"
#include "platform/program_file.h"
#include "platform/system_messages.h"

int main(int argc, char** argv) {
  // The command line as typed, before Qt takes out the options it knows.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  app::ChooseEventDispatcher();
  QApplication application(argc, argv);
  // Qt has taken the whole locale from the environment; this adds that the
  // system's texts, which the log quotes, come in UTF-8.
  platform::TakeMessageLanguageFromEnvironment();

  // Every text the user sees is German, those of Qt's own dialogs too.
  QTranslator qt_texts;
  if (qt_texts.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  std::string program_file;
  try {
    program_file = platform::ProgramFilePath();
  } catch (const std::exception& error) {
    std::cerr << "ZARN_Tabwerk: " << error.what() << '\n';
    return 1;
  }

  app::DialogPrompts prompts;
  app::TfrmZarnKonv frmZarnKonv({program_file, arguments}, prompts);
  frmZarnKonv.show();
  return QApplication::exec();
}
