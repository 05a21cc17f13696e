#pragma once
// A test's hands on the windows of its own thread, as a user's would be:
// the controls found by their ids, their texts in UTF-8, clicks and key
// presses. Keys are posted to the focus, so that the dialog's loop takes
// them as it takes typed ones (Tab, Alt+letter); they act once the action
// that posted them has returned to the loop.

#include <windows.h>

#include <string>
#include <string_view>

namespace tabwerk::test {

// The descendant of `parent` with the control id `id`, or nullptr.
HWND FindChild(HWND parent, int id);

// The name field of the system's open-file dialog `dialog`, or nullptr.
HWND FileNameField(HWND dialog);

// The text of `window` (WM_GETTEXT) as UTF-8.
std::string WindowText(HWND window);
// Sets the text of `window` (WM_SETTEXT) from UTF-8.
void SetText(HWND window, std::string_view text);

// Clicks the button `button` (BM_CLICK); returns once its handler has run.
void Click(HWND button);
// Clicks the descendant of `parent` with the id `id`; a failure of the
// running test when there is none.
void ClickChild(HWND parent, int id);
// Clicks the button `id` of the task dialog `dialog` (TDM_CLICK_BUTTON),
// whose buttons are no windows of their own on every system.
void ClickTaskDialogButton(HWND dialog, int id);

// The control id of the thread's focus, or 0 when nothing has it.
int FocusedId();
// Presses and releases the key `virtual_key` (say VK_TAB) in the focus.
void PressKey(UINT virtual_key);
// Presses Alt+`letter` in the focus, the key of a control's "&" letter.
void PressAltKey(char letter);

}  // namespace tabwerk::test
