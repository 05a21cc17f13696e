#pragma once
// The automation components through which a program drives the stand-in
// spreadsheet application: one for the application instance, one for a
// workbook. They own the connection, not the program.

#include <functional>
#include <memory>

#include "spreadsheet/object_model.h"

namespace spreadsheet {

// How the application component connects. The program always asks for a
// new instance, never one the user runs.
enum class ConnectKind {
  NewInstance,  // every connect starts a new application
};

// Starts an application instance; raises when it cannot. Tests replace it
// to prove what happens when the application cannot be started.
using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// Starts an application whose language follows the user default locale.
std::unique_ptr<Application> StartApplication();

class TExcelApplication {
 public:
  struct Settings {
    // Read by nothing: an in-process application has no running instance
    // to attach to, so every connect starts a new one.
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

 private:
  Settings settings_;
  ApplicationFactory factory_;
  std::unique_ptr<Application> app_;
};

// The workbook component never connects by itself: it is bound only to a
// workbook the program hands over.
class TExcelWorkbook {
 public:
  // Binds the component to `book`, dropping any former binding.
  void ConnectTo(Workbook& book) { book_ = &book; }
  bool connected() const { return book_ != nullptr; }
  // The bound workbook; raises when there is none.
  Workbook& workbook();

 private:
  Workbook* book_ = nullptr;  // owned by its application
};

}  // namespace spreadsheet
