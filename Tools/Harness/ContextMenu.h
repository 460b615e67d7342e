#pragma once

// The context menu the recording component handler gives out: it keeps the plug-in's items and
// records where it was shown; a test plays the user by calling execute.

#include "FObject.h"
#include "IContextMenu.h"

#include <vector>

namespace harness
{

class ContextMenu : public Steinberg::FObject, public Steinberg::Vst::IContextMenu
{
public:
  ~ContextMenu() override;

  // IContextMenu (main thread)
  Steinberg::int32 getItemCount() override;
  Steinberg::tresult getItem(Steinberg::int32 index, Item& item,
                             Steinberg::Vst::IContextMenuTarget** target) override;
  Steinberg::tresult addItem(const Item& item, Steinberg::Vst::IContextMenuTarget* target) override;
  // Removes the first item with the same tag and target.
  Steinberg::tresult removeItem(const Item& item,
                                Steinberg::Vst::IContextMenuTarget* target) override;
  Steinberg::tresult popup(Steinberg::UCoord x, Steinberg::UCoord y) override;

  // main thread: runs the target of the item with that tag, as a user's choice would.
  Steinberg::tresult execute(Steinberg::int32 tag);
  // main thread
  Steinberg::int32 popupCount() const { return popups; }
  Steinberg::UCoord lastPopupX() const { return popupX; }
  Steinberg::UCoord lastPopupY() const { return popupY; }

  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  struct Entry
  {
    Item item;
    Steinberg::Vst::IContextMenuTarget* target;
  };
  std::vector<Entry> entries;
  Steinberg::int32 popups = 0;
  Steinberg::UCoord popupX = 0;
  Steinberg::UCoord popupY = 0;
};

} // namespace harness
