#include "winapp/drop_target.h"

#include <shellapi.h>

#include "platform/windows_support.h"

namespace winapp {

std::vector<window_rules::DroppedItem> DroppedItems(IDataObject& data) {
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&format, &medium))) return {window_rules::DroppedItem{}};
  std::vector<window_rules::DroppedItem> items;
  if (auto* files = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    const UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::wstring path(DragQueryFileW(files, i, nullptr, 0), L'\0');
      DragQueryFileW(files, i, path.data(), static_cast<UINT>(path.size() + 1));
      items.push_back({true, platform::windows::Narrow(path)});
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return items;
}

HRESULT DropTarget::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  items_ = DroppedItems(*data);
  *effect = Effect(*effect);
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  *effect = Effect(*effect);
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  items_.clear();
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  items_.clear();
  std::optional<std::vector<std::string>> files = accept_(DroppedItems(*data));
  *effect = files ? CopyOrLink(*effect) : DROPEFFECT_NONE;
  if (*effect != DROPEFFECT_NONE) take_(std::move(*files));
  return S_OK;
}

DWORD DropTarget::Effect(DWORD allowed) const {
  return accept_(items_) ? CopyOrLink(allowed) : DROPEFFECT_NONE;
}

DWORD DropTarget::CopyOrLink(DWORD allowed) {
  if ((allowed & DROPEFFECT_COPY) != 0) return DROPEFFECT_COPY;
  if ((allowed & DROPEFFECT_LINK) != 0) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

}  // namespace winapp
