#pragma once
// The windows as they are designed: their texts and their sizes, in pixels
// at 96 dpi, which each window scales to its screen. Every toolkit's
// window builds from these, so that the windows of all systems look alike.

namespace window_rules::design {

struct Point {
  int x;
  int y;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

// The log's font, "Courier New", this many pixels high.
inline constexpr int kLogFontPixels = 15;

// TfrmZarnKonv, the main window: a bar of four buttons, the log memo
// below it and the status line at the bottom, which holds the progress
// bar at its right end.
namespace main_window {

inline constexpr const char* kInitialLog = "mmo1";
inline constexpr const char* kLoadCaption = "Datei";
inline constexpr const char* kKonvCaption = "Konvert";
inline constexpr const char* kOptionenCaption = "Optionen";
inline constexpr const char* kCloseCaption = "&Beenden";
// The open-file dialog's one filter, its name and its pattern.
inline constexpr const char* kOpenFilterName = "CSV-Dateien";
inline constexpr const char* kOpenFilterPattern = "*.csv";

// The frame's corner, at every start, and the client area's size.
inline constexpr Point kPlace{164, 111};
inline constexpr int kClientWidth = 663;
inline constexpr int kClientHeight = 335;
inline constexpr int kPanelHeight = 33;
inline constexpr int kStatusHeight = 19;
inline constexpr int kButtonWidth = 85;
inline constexpr int kButtonHeight = 25;
inline constexpr int kButtonTop = 4;
// "Datei", "Konvert" and "Optionen" from the left; "&Beenden" keeps this
// gap to the panel's right edge.
inline constexpr int kLoadLeft = 4;
inline constexpr int kKonvLeft = 92;
inline constexpr int kOptionenLeft = 184;
inline constexpr int kCloseRightGap = 3;
inline constexpr int kProgressWidth = 160;
inline constexpr int kProgressHeight = 15;

}  // namespace main_window

// TfrmOptionen, the options dialog.
namespace options_dialog {

inline constexpr const char* kCaption = "Optionen";
inline constexpr const char* kSourceLabel = "Datenquelle";
inline constexpr const char* kTargetLabel = "Datenziel";
inline constexpr const char* kFormatLabel = "Datei&format";
inline constexpr const char* kDecimalsCaption = "Messwerte mit &Nachkommastellen";
inline constexpr const char* kChartCaption = "Dia&gramm einfügen";
inline constexpr const char* kContinueSeriesCaption = "Gleichnamige &Messreihen fortsetzen";
inline constexpr const char* kBackCaption = "&Zurück";

// Where it first opens, and the client area's size.
inline constexpr Point kFirstPlace{595, 281};
inline constexpr int kClientWidth = 349;
inline constexpr int kClientHeight = 177;
inline constexpr Point kSourceLabelAt{12, 12};
inline constexpr Point kTargetLabelAt{12, 44};
inline constexpr Point kFormatLabelAt{12, 76};
inline constexpr int kLabelHeight = 13;
inline constexpr Rect kSourceField{76, 8, 271, 21};
inline constexpr Rect kTargetField{76, 40, 271, 21};
inline constexpr Rect kFormatBox{76, 72, 271, 21};
// The check boxes in line with the labels, one row each, the last in the
// button's row; the button keeps to the dialog's bottom right corner.
inline constexpr Rect kDecimalsBox{12, 103, 265, 17};
inline constexpr Rect kChartBox{12, 127, 265, 17};
inline constexpr Rect kContinueSeriesBox{12, 151, 265, 17};
inline constexpr Rect kBackButton{286, 147, 60, 25};

}  // namespace options_dialog

}  // namespace window_rules::design
