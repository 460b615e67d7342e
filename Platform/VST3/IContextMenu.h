#pragma once

// The host's context menu for a parameter, which a plug-in may extend with items of its own.

#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg::Vst
{

struct IContextMenuItem
{
  String128 name{};
  int32 tag{};
  int32 flags{};
};

class IContextMenuTarget : public FUnknown
{
public:
  // main thread: the user chose the item with that tag.
  virtual tresult executeMenuItem(int32 tag) = 0;

  static constexpr TUID iid = INLINE_UID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
};

class IContextMenu : public FUnknown
{
public:
  using Item = IContextMenuItem;

  // main thread
  virtual int32 getItemCount() = 0;
  // main thread: *target, when given, gets the item's target without a new reference.
  virtual tresult getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
  // main thread: the menu keeps a reference to target.
  virtual tresult addItem(const Item& item, IContextMenuTarget* target) = 0;
  // main thread
  virtual tresult removeItem(const Item& item, IContextMenuTarget* target) = 0;
  // main thread: shows the menu at x, y of the view.
  virtual tresult popup(UCoord x, UCoord y) = 0;

  static constexpr TUID iid = INLINE_UID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
};

static_assert(sizeof(IContextMenuItem) == 264);

} // namespace Steinberg::Vst
