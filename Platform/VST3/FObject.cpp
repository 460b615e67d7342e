#include "FObject.h"

namespace Steinberg
{

tresult FObject::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && iidEqual(iid, FUnknown::iid))
  {
    addRef();
    *obj = static_cast<FUnknown*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 FObject::addRef()
{
  return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 FObject::release()
{
  // acq_rel so that every use of the object by other threads happens before the delete.
  const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

} // namespace Steinberg
