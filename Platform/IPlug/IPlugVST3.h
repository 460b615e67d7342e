#pragma once

#include <atomic>

#include "IInfoListener.h"
#include "IMidiMapping.h"
#include "IPlugAPIBase.h"
#include "IPlugVST3ControllerBase.h"
#include "IPlugVST3ProcessorBase.h"
#include "IPlugVST3Timer.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "IRunLoop.h"
#include "SingleComponentEffect.h"

namespace iplug
{

class IPlugVST3View;

// A plug-in as one VST3 object: component, audio processor and edit controller at once. A
// plug-in class derives from it and overrides the framework hooks (ProcessBlock, OnReset,
// OnParamChange, SerializeState, UnserializeState, OnIdle).
//
// The host's run loop. On Linux a plug-in reaches the host's UI thread only through the host's
// IRunLoop. The first one offered is used: by the factory's host context (SetFactoryHostContext),
// by the context given to initialize, or by the frame of an open view (the last only while that
// frame exists). The idle timer runs there every 20 ms, and a latency change made on the audio
// thread is reported to the host from there.
class IPlugVST3 : public IPlugAPIBase,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public Steinberg::Vst::SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener
{
public:
  // Main thread. The parameters exist at their defaults afterwards; the buses and the host's
  // parameter objects come with initialize.
  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // Main thread, right after construction: the host context that the host gave the factory
  // (IPluginFactory3::setHostContext). Its run loop, when it offers one, serves this instance.
  void SetFactoryHostContext(Steinberg::FUnknown* context);

  // Any thread (the audio thread included; it allocates nothing within the bypass reserve).
  // Stores the latency at once (getLatencySamples answers it) and resets the bypass delay line.
  // The host is asked to restart with kLatencyChanged after every change (changes before the
  // run loop's next turn share one restart): from its run loop when it offers one, otherwise on
  // the calling thread.
  void SetLatency(int latency) override;

  // Main thread: the idle timer's tick. Sends a pending latency restart, then OnIdle.
  void OnTimer() override;

  // Main thread, from the editor: the value goes to the host and the parameter, the reaction
  // runs, and while no block runs the latency follows at once.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;

  // Main thread, from the editor: the host hears of edits through the component handler.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // Main thread, from the editor. The window is now viewWidth x viewHeight screen points; with
  // needsPlatformResize the host's frame is asked to match. True when the host's view has the
  // size now.
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override;
  // Main thread, from the editor: the host's context menu for a parameter, at (x, y) editor
  // points, when the host offers IComponentHandler3 and a view is open.
  bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override;

  // Steinberg::IPluginBase (main thread). initialize builds the buses, identifies the host,
  // builds the host's parameter objects and runs OnParamReset(kReset); terminate drops them.
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult terminate() override;

  // IComponent (main thread). The component's state; the controller's requests for its own
  // state reach the same pair, as the object is both. While no block runs, a load brings the
  // latency in line with the loaded settings at once.
  Steinberg::tresult getState(Steinberg::IBStream* state) override;
  Steinberg::tresult setState(Steinberg::IBStream* state) override;
  // IComponent (main thread, or the thread a host deactivates from). Deactivation ends
  // processing.
  Steinberg::tresult setActive(Steinberg::TBool state) override;

  // IAudioProcessor
  // Main thread, not while processing.
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                        Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs,
                                        Steinberg::int32 numOuts) override;
  // Main thread.
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  // Main thread: one atomic read. While no block runs it is the latency the next block will
  // have (see ApplyLatencyInForce).
  Steinberg::uint32 getLatencySamples() override;
  // Main thread, while inactive.
  Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  // Main thread or audio thread. Stopping takes the latency in force.
  Steinberg::tresult setProcessing(Steinberg::TBool state) override;
  // Audio thread. A host that processes without setProcessing counts as processing from here on.
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
  // Main thread.
  Steinberg::uint32 getTailSamples() override;

  // IEditController (main thread)
  Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id,
                                        Steinberg::Vst::ParamValue value) override;
  Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

  // Main thread. The controller's own state: empty.
  Steinberg::tresult getEditorState(Steinberg::IBStream* state);
  Steinberg::tresult setEditorState(Steinberg::IBStream* state);

  // IMidiMapping (main thread): no controller drives a parameter.
  Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                 Steinberg::int16 channel,
                                                 Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                 Steinberg::Vst::ParamID& id) override;

  // ChannelContext::IInfoListener (main thread): accepted, not used.
  Steinberg::tresult setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // Any thread.
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

  // Main thread. The view that holds the open editor, or null.
  IPlugVST3View* GetView() const { return mView; }
  // Main thread. The run loop in use, or null.
  Steinberg::Linux::IRunLoop* GetRunLoop() const { return mRunLoop.get(); }

  // Main thread, from IPlugVST3View: a view's frame came or went (null), and a view is gone.
  // When the view whose frame served the run loop loses it, the frame of the view holding the
  // editor takes over, so the idle timer keeps running while an editor is open.
  void OnViewFrameChanged(IPlugVST3View* pView, Steinberg::IPlugFrame* pFrame);
  void OnViewDestroyed(IPlugVST3View* pView);
  // Main thread, from IPlugVST3View::attached: opens the editor in pParent for pView. One view
  // holds the editor at a time: false while another does, and false when the editor does not
  // open, which leaves nothing behind. Without a run loop yet, pView's frame is asked again.
  bool OpenEditorInView(IPlugVST3View* pView, void* pParent);
  // Main thread, from IPlugVST3View::removed or its release: ends the editor's gestures and
  // closes the editor that pView holds (nothing when it holds none).
  void CloseEditorInView(IPlugVST3View* pView);

private:
  void UseRunLoop(Steinberg::FUnknown* source, IPlugVST3View* pFromView);
  void DropRunLoop();
  void SendPendingLatencyRestart();
  // Main thread, or the thread that stops processing; never while a block runs. While not
  // processing, the latency becomes GetLatencyInForce() (and the host is told when it changed),
  // so that a host taking the latency before the first block takes the one it will get. While
  // processing, the end of the next block does it.
  void ApplyLatencyInForce();

  IPlugVST3View* mView = nullptr;
  bool mInitialized = false;

  Steinberg::IPtr<Steinberg::FUnknown> mFactoryHostContext;
  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
  IPlugVST3View* mRunLoopView = nullptr; // the view whose frame gave the run loop, if one did
  Steinberg::IPtr<IPlugVST3Timer> mTimer;

  // Between setProcessing(true) (or the first block) and setProcessing(false) or deactivation.
  std::atomic<bool> mProcessing{false};
  // The hand-over of a latency restart between the audio thread and the main thread: see
  // SetLatency.
  std::atomic<bool> mHasRunLoop{false};
  std::atomic<bool> mLatencyRestartPending{false};
};

} // namespace iplug
