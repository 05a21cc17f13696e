#pragma once
// The automation components through which a program drives the stand-in
// spreadsheet application: one for the application instance, one for a
// workbook. They own the connection, not the program.

#include <functional>
#include <memory>

#include "spreadsheet/object_model.h"

namespace spreadsheet {

enum class ConnectKind {
  NewInstance,   // every connect starts a new application
  RunningOrNew,  // attach to a running application, else start one
};

// Starts an application instance; raises when it cannot. Tests replace it
// to prove what happens when the application cannot be started.
using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// Starts an application whose language follows the user default locale.
std::unique_ptr<Application> StartApplication();

class TExcelApplication {
 public:
  struct Settings {
    ConnectKind connect_kind = ConnectKind::NewInstance;
    bool auto_quit = true;      // disconnecting quits the application first
    bool auto_connect = false;  // connecting happens only on request
  };

  explicit TExcelApplication(Settings settings, ApplicationFactory factory = StartApplication);
  ~TExcelApplication();
  TExcelApplication(const TExcelApplication&) = delete;
  TExcelApplication& operator=(const TExcelApplication&) = delete;

  // Connects to an application unless already connected.
  void Connect();
  // If connected: quits the application (with auto_quit) and releases it.
  void Disconnect();
  bool connected() const { return app_ != nullptr; }
  // The connected application; raises when there is none.
  Application& application();

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  ApplicationFactory factory_;
  std::unique_ptr<Application> app_;
};

class TExcelWorkbook {
 public:
  struct Settings {
    ConnectKind connect_kind = ConnectKind::RunningOrNew;
    bool auto_connect = false;
  };

  explicit TExcelWorkbook(Settings settings) : settings_(settings) {}

  // Binds the component to `book`, dropping any former binding.
  void ConnectTo(Workbook& book) { book_ = &book; }
  bool connected() const { return book_ != nullptr; }
  // The bound workbook; raises when there is none.
  Workbook& workbook();

 private:
  Settings settings_;
  Workbook* book_ = nullptr;  // owned by its application
};

}  // namespace spreadsheet
