#pragma once

// Reference counting for the objects we hand to a host.

#include "FUnknown.h"

#include <atomic>

namespace Steinberg
{

// An object that is born with one reference and deletes itself when the last one goes.
// A class that also implements interfaces derives from FObject first, then from the
// interfaces, and uses REFCOUNT_METHODS(FObject) and answerInterfaces in queryInterface.
class FObject : public FUnknown
{
public:
  FObject() = default;
  FObject(const FObject&) = delete;
  FObject& operator=(const FObject&) = delete;
  virtual ~FObject() = default;

  // any thread: answers FUnknown only; derived classes answer their interfaces first.
  tresult queryInterface(const TUID iid, void** obj) override;
  // any thread
  uint32 addRef() override;
  // any thread: deletes the object at zero.
  uint32 release() override;

  // any thread: the object's identity as an FUnknown, whatever interfaces derived classes add.
  FUnknown* unknownCast() { return this; }

  // any thread: the count at this moment (for tests and diagnostics).
  uint32 getRefCount() const { return refCount.load(std::memory_order_relaxed); }

private:
  std::atomic<uint32> refCount{1};
};

// When iid names interface I, sets *obj to `self` as an I with one more reference.
template <class I, class Self>
bool answerInterface(Self* self, const TUID iid, void** obj)
{
  if (!iidEqual(iid, I::iid))
    return false;
  I* answer = self;
  answer->addRef();
  *obj = answer;
  return true;
}

// answerInterface for each of Interfaces in turn; the first that matches answers.
template <class... Interfaces, class Self>
bool answerInterfaces(Self* self, const TUID iid, void** obj)
{
  return (answerInterface<Interfaces>(self, iid, obj) || ...);
}

} // namespace Steinberg

// The FUnknown counting methods of a class with several interface bases, all served by one
// count in BaseClass (FObject or a class derived from it).
#define REFCOUNT_METHODS(BaseClass)                                                                \
  ::Steinberg::uint32 addRef() override                                                            \
  {                                                                                                \
    return BaseClass::addRef();                                                                    \
  }                                                                                                \
  ::Steinberg::uint32 release() override                                                           \
  {                                                                                                \
    return BaseClass::release();                                                                   \
  }
