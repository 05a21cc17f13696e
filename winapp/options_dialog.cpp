#include "winapp/options_dialog.h"
namespace winapp {
TfrmOptionen::TfrmOptionen(Prompts& prompts, HandlerGuard& guard)
    : prompts_(prompts), guard_(guard) {}
window_rules::Settings TfrmOptionen::Edit(HWND, const window_rules::Settings& settings) {
  return settings;
}
}  // namespace winapp
