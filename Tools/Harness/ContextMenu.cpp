/*
 * Keeps menu items with their targets in the order added and lets a test choose one by tag. Each
 * entry holds one reference to its target, taken in addItem and given back in removeItem or the
 * destructor. Showing the menu only records the position and returns at once; nothing is chosen
 * until execute is called.
 */
#include "Harness/ContextMenu.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

ContextMenu::~ContextMenu()
{
  for (auto& entry : entries)
    if (entry.target)
      entry.target->release();
}

int32 ContextMenu::getItemCount()
{
  return static_cast<int32>(entries.size());
}

tresult ContextMenu::getItem(int32 index, Item& item, IContextMenuTarget** target)
{
  if (index < 0 || index >= getItemCount())
    return kInvalidArgument;
  item = entries[static_cast<size_t>(index)].item;
  if (target)
    *target = entries[static_cast<size_t>(index)].target;
  return kResultOk;
}

tresult ContextMenu::addItem(const Item& item, IContextMenuTarget* target)
{
  if (target)
    target->addRef();
  entries.push_back({item, target});
  return kResultOk;
}

tresult ContextMenu::removeItem(const Item& item, IContextMenuTarget* target)
{
  for (auto it = entries.begin(); it != entries.end(); ++it)
  {
    // The tag alone is not enough: two entries may share a tag but have different targets.
    if (it->item.tag == item.tag && it->target == target)
    {
      if (it->target)
        it->target->release();
      // erase invalidates the iterator, so the loop must end here.
      entries.erase(it);
      return kResultOk;
    }
  }
  return kResultFalse;
}

tresult ContextMenu::popup(UCoord x, UCoord y)
{
  ++popups;
  popupX = x;
  popupY = y;
  return kResultOk;
}

tresult ContextMenu::execute(int32 tag)
{
  // An entry without a target is passed over and the search goes on. The target's own result is
  // returned, and entries is not touched after the call.
  for (auto& entry : entries)
    if (entry.item.tag == tag && entry.target)
      return entry.target->executeMenuItem(tag);
  return kResultFalse;
}

tresult ContextMenu::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IContextMenu>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace harness
