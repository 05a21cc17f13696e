#include "spreadsheet/automation.h"

#include "platform/locale.h"
#include "spreadsheet/cells/error.h"

namespace spreadsheet {

std::unique_ptr<Application> StartApplication() {
  return std::make_unique<Application>(platform::GetUserDefaultLCID());
}

TExcelApplication::TExcelApplication(Settings settings, ApplicationFactory factory)
    : settings_(settings), factory_(std::move(factory)) {
  if (settings_.auto_connect) Connect();
}

TExcelApplication::~TExcelApplication() {
  try {
    Disconnect();
  } catch (...) {
    // A destructor must not throw; the application is gone either way.
  }
}

void TExcelApplication::Connect() {
  // An in-process application has no running instance to attach to, so both
  // connect kinds start a new one.
  if (!app_) app_ = factory_();
}

void TExcelApplication::Disconnect() {
  if (!app_) return;
  std::unique_ptr<Application> app = std::move(app_);
  if (settings_.auto_quit) app->Quit();
}

Application& TExcelApplication::application() {
  if (!app_) throw Error("Die Anwendung ist nicht verbunden.");
  return *app_;
}

Workbook& TExcelWorkbook::workbook() {
  if (book_ == nullptr) throw Error("Die Arbeitsmappe ist nicht verbunden.");
  return *book_;
}

}  // namespace spreadsheet
