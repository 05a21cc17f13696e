#pragma once
// Whether a conversion is under way, and what the window lets the user do
// meanwhile. From the click on "Konvert" until its run has ended, "Datei"
// and "Konvert" are disabled and the window refuses to close and to take
// dropped files: nothing may change the run's input or end the program
// under it. "Optionen" and "Beenden" stay enabled.

namespace window_rules {

// Whether each button that starts something can be clicked.
struct RunButtons {
  bool load_enabled;  // "Datei"
  bool konv_enabled;  // "Konvert"

  bool operator==(const RunButtons&) const = default;
};

class RunState {
 public:
  // Starts or ends the time a run is under way; returns what the buttons
  // show from then on.
  RunButtons SetUnderway(bool underway) {
    underway_ = underway;
    return Buttons();
  }
  bool Underway() const { return underway_; }
  RunButtons Buttons() const { return {!underway_, !underway_}; }
  // The close query's answer: a close is refused, silently, during a run.
  bool CanClose() const { return !underway_; }

 private:
  bool underway_ = false;
};

}  // namespace window_rules
