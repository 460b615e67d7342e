#pragma once

// A component handler that records every call of the plug-in in order. It answers
// IComponentHandler3 only when made with that flag, so that tests can play a host with or
// without context menus. Recording takes a short lock and allocates nothing up to the capacity
// given, so the plug-in may also call it from the audio thread.

#include "FObject.h"
#include "Harness/ContextMenu.h"
#include "IComponentHandler.h"
#include "IPtr.h"

#include <mutex>
#include <string>
#include <vector>

namespace harness
{

struct HandlerCall
{
  enum class Kind
  {
    BeginEdit,
    PerformEdit,
    EndEdit,
    RestartComponent,
    SetDirty,
    RequestOpenEditor,
    StartGroupEdit,
    FinishGroupEdit,
    CreateContextMenu
  };
  Kind kind;
  Steinberg::Vst::ParamID id = 0;         // edits; the context menu's parameter
  Steinberg::Vst::ParamValue value = 0.0; // performEdit
  Steinberg::int32 flags = 0;             // restartComponent; setDirty's state
  bool hasParameter = false;              // createContextMenu was given a parameter

  bool operator==(const HandlerCall&) const = default;
};

class ComponentHandler : public Steinberg::FObject,
                         public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2,
                         public Steinberg::Vst::IComponentHandler3
{
public:
  explicit ComponentHandler(bool offerContextMenus = false, size_t capacity = 4096);

  // IComponentHandler (main thread; any thread for restartComponent)
  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID id,
                                 Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult restartComponent(Steinberg::int32 flags) override;
  // IComponentHandler2 (main thread)
  Steinberg::tresult setDirty(Steinberg::TBool state) override;
  Steinberg::tresult requestOpenEditor(Steinberg::FIDString name) override;
  Steinberg::tresult startGroupEdit() override;
  Steinberg::tresult finishGroupEdit() override;
  // IComponentHandler3 (main thread): a new ContextMenu, also kept as lastContextMenu().
  Steinberg::Vst::IContextMenu* createContextMenu(Steinberg::IPlugView* plugView,
                                                  const Steinberg::Vst::ParamID* paramID) override;

  // any thread: the calls so far, in order, and the count of calls beyond the capacity.
  std::vector<HandlerCall> calls() const;
  size_t droppedCalls() const;
  void clear();
  // main thread
  ContextMenu* lastContextMenu() const { return lastMenu.get(); }

  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  Steinberg::tresult record(const HandlerCall& call);

  const bool offersContextMenus;
  const size_t capacity;
  mutable std::mutex mutex;
  std::vector<HandlerCall> recorded;
  size_t dropped = 0;
  Steinberg::IPtr<ContextMenu> lastMenu;
};

} // namespace harness
