#pragma once
// The main window's drop target: files dragged from Explorer onto the
// window, through OLE drag and drop. While a drag is over the window the
// cursor shows whether the drop would be taken; a refused one shows the
// no-drop cursor. The files of a drop that is taken are handed on, as a
// copy: a file stays where it is.

#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window_rules/drops.h"

namespace winapp {

// The items of a drop's data: each file of its file list; one item that is
// no local file when it holds no file list (text, an address).
std::vector<window_rules::DroppedItem> DroppedItems(IDataObject& data);

class DropTarget final : public IDropTarget {
 public:
  // The files a drop of these items gives, or nothing when it is refused.
  using AcceptDrop = std::function<std::optional<std::vector<std::string>>(
      const std::vector<window_rules::DroppedItem>&)>;
  // Takes the files of a drop that was accepted.
  using TakeFiles = std::function<void(std::vector<std::string> files)>;

  DropTarget(AcceptDrop accept, TakeFiles take)
      : accept_(std::move(accept)), take_(std::move(take)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  // Lives as long as the window that registered it, which revokes it
  // before it goes.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  // The effect a drop of the items dragged now would have, out of
  // `allowed`; none refuses it. Asked anew at every move, since a run may
  // start meanwhile.
  DWORD Effect(DWORD allowed) const;
  // Out of `allowed`: a copy, else a link, else none.
  static DWORD CopyOrLink(DWORD allowed);

  AcceptDrop accept_;
  TakeFiles take_;
  std::vector<window_rules::DroppedItem> items_;
  std::atomic<ULONG> references_{1};
};

}  // namespace winapp
