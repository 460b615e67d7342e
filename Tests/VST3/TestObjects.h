/*
 * Gives tests an object they can watch: the destructor reports through a flag the test owns, and
 * executeMenuItem keeps the last tag it was given.
 */
#pragma once

// Small reference-counted objects for the tests, which report their destruction.

#include "FObject.h"
#include "IContextMenu.h"
#include "IPluginBase.h"

namespace testing_objects
{

// Answers IPluginBase and IContextMenuTarget; sets *destroyed when deleted.
class Probe : public Steinberg::FObject,
              public Steinberg::IPluginBase,
              public Steinberg::Vst::IContextMenuTarget
{
public:
  explicit Probe(bool* destroyed = nullptr) : destroyed(destroyed) {}
  ~Probe() override
  {
    if (destroyed)
      *destroyed = true;
  }

  Steinberg::tresult initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
  Steinberg::tresult terminate() override { return Steinberg::kResultOk; }
  Steinberg::tresult executeMenuItem(Steinberg::int32 tag) override
  {
    lastTag = tag;
    return Steinberg::kResultOk;
  }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    // The two interfaces are tried first; an iid that neither answers goes on to FObject.
    if (Steinberg::answerInterfaces<Steinberg::IPluginBase, Steinberg::Vst::IContextMenuTarget>(
            this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  Steinberg::int32 lastTag = -1;

private:
  // Not owned and may be null; otherwise the flag must outlive the probe, because the destructor
  // writes through it.
  bool* destroyed;
};

} // namespace testing_objects
