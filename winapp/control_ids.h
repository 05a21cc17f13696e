#pragma once
// The ids of the windows' controls: the main window's and the options
// dialog's children carry them, so that the window finds them and a test
// finds them as the window does. None is IDOK or IDCANCEL, which Enter and
// Escape send.

namespace winapp {

// The main window, TfrmZarnKonv.
inline constexpr int kIdLog = 101;            // mmo1
inline constexpr int kIdLoadButton = 102;     // btnLoad, "Datei"
inline constexpr int kIdKonvButton = 103;     // btnKonv, "Konvert"
inline constexpr int kIdOptionsButton = 104;  // btnOptionen, "Optionen"
inline constexpr int kIdCloseButton = 105;    // btnClose, "&Beenden"
inline constexpr int kIdStatusBar = 106;      // sb1
inline constexpr int kIdProgressBar = 107;    // the progress bar inside sb1

// The options dialog, TfrmOptionen.
inline constexpr int kIdSourceLabel = 201;          // lbl1, "Datenquelle"
inline constexpr int kIdSourceEdit = 202;           // edDatenQuelle
inline constexpr int kIdSourceBrowse = 203;         // edDatenQuelle's folder button
inline constexpr int kIdTargetLabel = 204;          // lbl2, "Datenziel"
inline constexpr int kIdTargetEdit = 205;           // edDatenZiel
inline constexpr int kIdTargetBrowse = 206;         // edDatenZiel's folder button
inline constexpr int kIdFormatLabel = 207;          // "Datei&format"
inline constexpr int kIdFormatBox = 208;            // the workbook format
inline constexpr int kIdDecimalsCheck = 209;        // "Messwerte mit &Nachkommastellen"
inline constexpr int kIdChartCheck = 210;           // "Dia&gramm einfügen"
inline constexpr int kIdContinueSeriesCheck = 211;  // "Gleichnamige &Messreihen fortsetzen"
inline constexpr int kIdBackButton = 212;           // btnBack, "&Zurück"

}  // namespace winapp
