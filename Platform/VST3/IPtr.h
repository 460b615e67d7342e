#pragma once

// A smart pointer that holds one reference to an FUnknown-derived object.

#include "FUnknown.h"

#include <utility>

namespace Steinberg
{

template <class I>
class IPtr
{
public:
  IPtr() = default;
  // Takes a new reference to p.
  explicit IPtr(I* p) : ptr(p)
  {
    if (ptr)
      ptr->addRef();
  }
  // Takes over the reference that p already carries (a new object, a createInstance result).
  static IPtr adopt(I* p)
  {
    IPtr result;
    result.ptr = p;
    return result;
  }
  IPtr(const IPtr& other) : IPtr(other.ptr) {}
  IPtr(IPtr&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
  IPtr& operator=(IPtr other) noexcept
  {
    std::swap(ptr, other.ptr);
    return *this;
  }
  ~IPtr() { reset(); }

  void reset()
  {
    if (ptr)
      std::exchange(ptr, nullptr)->release();
  }
  I* get() const { return ptr; }
  I* operator->() const { return ptr; }
  I& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }

private:
  I* ptr = nullptr;
};

// Asks object for interface I; empty when it does not answer.
template <class I>
IPtr<I> queryAs(FUnknown* object)
{
  void* answer = nullptr;
  if (!object || object->queryInterface(I::iid, &answer) != kResultOk || !answer)
    return {};
  return IPtr<I>::adopt(static_cast<I*>(answer));
}

} // namespace Steinberg
