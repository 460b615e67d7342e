/*
 * Turns each host callback into a HandlerCall and passes it to record, which appends it under the
 * mutex. Tests read the log back through calls and droppedCalls, which take the same mutex and
 * return copies, so the plug-in may go on calling meanwhile. The last context menu is kept apart
 * from the log, outside the mutex.
 */
#include "Harness/ComponentHandler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

using Kind = HandlerCall::Kind;

ComponentHandler::ComponentHandler(bool offerContextMenus, size_t maxCalls)
    : offersContextMenus(offerContextMenus), capacity(maxCalls)
{
  // Reserved up front so that push_back in record does not reallocate; clear() keeps this storage.
  recorded.reserve(capacity);
}

tresult ComponentHandler::record(const HandlerCall& call)
{
  std::lock_guard lock(mutex);
  // With a capacity of 2, a third call leaves the log as it is and makes dropped 1. The caller
  // gets kResultOk either way.
  if (recorded.size() < capacity)
    recorded.push_back(call);
  else
    ++dropped;
  return kResultOk;
}

tresult ComponentHandler::beginEdit(ParamID id)
{
  return record({Kind::BeginEdit, id});
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
  return record({Kind::PerformEdit, id, valueNormalized});
}

tresult ComponentHandler::endEdit(ParamID id)
{
  return record({Kind::EndEdit, id});
}

tresult ComponentHandler::restartComponent(int32 flags)
{
  // The fields are filled by position, so 0 and 0.0 stand in for the unused id and value.
  return record({Kind::RestartComponent, 0, 0.0, flags});
}

tresult ComponentHandler::setDirty(TBool state)
{
  return record({Kind::SetDirty, 0, 0.0, state});
}

tresult ComponentHandler::requestOpenEditor(FIDString)
{
  return record({Kind::RequestOpenEditor});
}

tresult ComponentHandler::startGroupEdit()
{
  return record({Kind::StartGroupEdit});
}

tresult ComponentHandler::finishGroupEdit()
{
  return record({Kind::FinishGroupEdit});
}

IContextMenu* ComponentHandler::createContextMenu(IPlugView*, const ParamID* paramID)
{
  // The last field tells a null paramID from a parameter whose id is 0, since both are recorded
  // with id 0.
  record({Kind::CreateContextMenu, paramID ? *paramID : 0, 0.0, 0, paramID != nullptr});
  auto* menu = new ContextMenu(); // one reference, the caller's
  // This second reference keeps the menu alive for the test after the plug-in releases its own,
  // until another menu replaces it.
  lastMenu = IPtr<ContextMenu>(menu);
  return menu;
}

std::vector<HandlerCall> ComponentHandler::calls() const
{
  std::lock_guard lock(mutex);
  return recorded;
}

size_t ComponentHandler::droppedCalls() const
{
  std::lock_guard lock(mutex);
  return dropped;
}

void ComponentHandler::clear()
{
  std::lock_guard lock(mutex);
  recorded.clear();
  dropped = 0;
}

tresult ComponentHandler::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IComponentHandler, IComponentHandler2>(this, iid, obj))
    return kResultOk;
  if (iid && offersContextMenus && answerInterface<IComponentHandler3>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace harness
