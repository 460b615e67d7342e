#include "IPlugVST3.h"

#include <cmath>
#include <cstring>

#include "IComponentHandler.h"
#include "IGraphics.h"
#include "IHostApplication.h"
#include "IPlugUtilities.h"
#include "IPlugVST3State.h"
#include "IPlugVST3View.h"
#include "ScopedFlushDenormals.h"
#include "UString.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

IPlugVST3::IPlugVST3(const InstanceInfo&, const Config& config)
    : IPlugAPIBase(config), IPlugVST3ProcessorBase(config, *this)
{
}

IPlugVST3::~IPlugVST3()
{
  if (mTimer)
    mTimer->Stop();
  // Close the editor while the whole plug-in still exists: its controls call back into it.
  CloseWindow();
}

void IPlugVST3::SetFactoryHostContext(FUnknown* context)
{
  mFactoryHostContext = IPtr<FUnknown>(context);
  UseRunLoop(context, nullptr);
}

void IPlugVST3::UseRunLoop(FUnknown* source, IPlugVST3View* pFromView)
{
  if (mRunLoop || !source)
    return;
  IPtr<Linux::IRunLoop> runLoop = queryAs<Linux::IRunLoop>(source);
  if (!runLoop)
    return;
  auto timer = IPtr<IPlugVST3Timer>::adopt(
      new IPlugVST3Timer(runLoop.get(), kIdleTimerMs, [this] { OnTimer(); }));
  // A run loop that takes no timer cannot deliver anything either.
  if (!timer->IsRunning())
    return;
  mRunLoop = runLoop;
  mRunLoopView = pFromView;
  mTimer = timer;
  mHasRunLoop.store(true);
}

void IPlugVST3::DropRunLoop()
{
  mHasRunLoop.store(false);
  if (mTimer)
    mTimer->Stop();
  mTimer.reset();
  mRunLoop.reset();
  const IPlugVST3View* pDroppedFrom = mRunLoopView;
  mRunLoopView = nullptr;
  // We are on the main thread now: a restart still waiting for the run loop goes out here.
  SendPendingLatencyRestart();
  if (mView && mView != pDroppedFrom && mView->GetFrame())
    UseRunLoop(mView->GetFrame(), mView);
}

void IPlugVST3::OnViewFrameChanged(IPlugVST3View* pView, IPlugFrame* pFrame)
{
  if (pFrame)
    UseRunLoop(pFrame, pView);
  else if (mRunLoop && mRunLoopView == pView)
    DropRunLoop();
}

void IPlugVST3::OnViewDestroyed(IPlugVST3View* pView)
{
  if (mView == pView)
    mView = nullptr;
  if (mRunLoopView == pView)
    DropRunLoop();
}

bool IPlugVST3::OpenEditorInView(IPlugVST3View* pView, void* pParent)
{
  if (mView && mView != pView)
    return false;
  if (!mRunLoop && pView->GetFrame())
    UseRunLoop(pView->GetFrame(), pView);
  // The view holds the editor while it opens, so that the opening's resize reaches its frame.
  mView = pView;
  if (OpenWindow(pParent))
    return true;
  mView = nullptr;
  return false;
}

void IPlugVST3::CloseEditorInView(IPlugVST3View* pView)
{
  if (mView != pView)
    return;
  CloseWindow();
  mView = nullptr;
}

void IPlugVST3::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  // The component handler belongs to the host's UI thread; only a host without a run loop
  // leaves no other way than calling it here. The mark comes first and whoever takes it sends
  // the restart: the run loop's timer, the main thread dropping the run loop, or this thread
  // when it finds no run loop. A drop racing with this call clears the flag before it takes
  // the mark, so either it finds the mark or this thread finds the flag clear (both atomics
  // sequentially consistent); the restart is never lost, and sent once per mark.
  mLatencyRestartPending.store(true);
  if (!mHasRunLoop.load())
    SendPendingLatencyRestart();
}

void IPlugVST3::SendPendingLatencyRestart()
{
  if (mLatencyRestartPending.exchange(false))
    restartComponent(kLatencyChanged);
}

void IPlugVST3::OnTimer()
{
  SendPendingLatencyRestart();
  IPlugAPIBase::OnTimer();
}

void IPlugVST3::ApplyLatencyInForce()
{
  if (mProcessing.load())
    return;
  const int latency = GetLatencyInForce();
  if (latency != GetLatency())
    SetLatency(latency);
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IPlugAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
  ApplyLatencyInForce();
}

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx)
{
  beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  // The host reads the value back through the controller.
  if (Parameter* p = parameters.getParameter(static_cast<ParamID>(paramIdx)))
    p->setNormalized(normalizedValue);
  performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx)
{
  endEdit(static_cast<ParamID>(paramIdx));
}

bool IPlugVST3::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize)
{
  if (!needsPlatformResize)
    return true;
  return mView && mView->ResizeView(viewWidth, viewHeight);
}

bool IPlugVST3::PopupHostContextMenuForParam(int paramIdx, float x, float y)
{
  if (!mView || paramIdx < 0 || paramIdx >= NParams())
    return false;
  IPtr<IComponentHandler3> handler = queryAs<IComponentHandler3>(getComponentHandler());
  if (!handler)
    return false;
  const ParamID id = static_cast<ParamID>(paramIdx);
  IContextMenu* pMenu = handler->createContextMenu(mView, &id);
  if (!pMenu)
    return false;
  // The menu opens at view coordinates, which the draw scale stretches.
  const float scale = GetUI() ? GetUI()->GetDrawScale() : 1.f;
  pMenu->popup(RoundToInt(std::trunc(x * scale)), RoundToInt(std::trunc(y * scale)));
  pMenu->release();
  return true;
}

tresult IPlugVST3::initialize(FUnknown* context)
{
  if (mInitialized)
    return kResultFalse;
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk)
    return result;
  mInitialized = true;

  IPlugVST3ProcessorBase::Initialize(*this);

  if (GetHost() == kHostUninit)
  {
    if (IPtr<IHostApplication> app = queryAs<IHostApplication>(context))
    {
      String128 name{};
      app->getName(name);
      char8 asciiName[128];
      UString(name, 128).toAscii(asciiName, sizeof(asciiName));
      SetHost(asciiName, 0);
    }
  }
  UseRunLoop(context, nullptr);

  IPlugVST3ControllerBase::Initialize(*this, *this, parameters);
  OnParamReset(kReset);
  ApplyLatencyInForce();
  return kResultOk;
}

tresult IPlugVST3::terminate()
{
  IPlugVST3ControllerBase::Terminate();
  SingleComponentEffect::terminate();
  mInitialized = false;
  return kResultOk;
}

tresult IPlugVST3::getState(IBStream* state)
{
  if (!state)
    return kInvalidArgument;
  return IPlugVST3State::GetState(*this, state, GetHostBypass());
}

tresult IPlugVST3::setState(IBStream* state)
{
  if (!state)
    return kInvalidArgument;
  int32 hostBypassFlag = 0;
  const bool complete = IPlugVST3State::SetState(*this, state, GetHost(), hostBypassFlag);
  // Whatever was loaded is in force now, so the host and the editor show it even when the load
  // failed; only the host's bypass needs the flag.
  UpdateParams(*this, parameters, complete, static_cast<double>(hostBypassFlag));
  OnRestoreState();
  ApplyLatencyInForce();
  return complete ? kResultOk : kResultFalse;
}

tresult IPlugVST3::setActive(TBool state)
{
  if (!state)
  {
    mProcessing.store(false);
    ApplyLatencyInForce();
  }
  return SingleComponentEffect::setActive(state);
}

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                      SpeakerArrangement* outputs, int32 numOuts)
{
  return SetBusArrangements(*this, inputs, numIns, outputs, numOuts) ? kResultOk : kResultFalse;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return CanProcessSampleSize(symbolicSampleSize) ? kResultOk : kResultFalse;
}

uint32 IPlugVST3::getLatencySamples()
{
  return static_cast<uint32>(GetLatency());
}

tresult IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  return SetupProcessing(setup, processSetup) ? kResultOk : kResultFalse;
}

tresult IPlugVST3::setProcessing(TBool state)
{
  SetProcessing(state != 0);
  mProcessing.store(state != 0);
  if (!state)
    ApplyLatencyInForce();
  return kResultOk;
}

tresult IPlugVST3::process(ProcessData& data)
{
  const ScopedFlushDenormals flushDenormals; // the host's floating-point mode is back on return
  mProcessing.store(true, std::memory_order_relaxed);
  ProcessParameterChanges(data.inputParameterChanges);
  ProcessAudio(data, *this);
  return kResultOk;
}

uint32 IPlugVST3::getTailSamples()
{
  return 0;
}

tresult IPlugVST3::setComponentState(IBStream*)
{
  // The component and the controller are one object: the component's state is already loaded.
  return kResultOk;
}

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
  return SetParamNormalized(*this, parameters, id, value) ? kResultOk : kResultFalse;
}

IPlugView* IPlugVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !HasUI())
    return nullptr;
  return new IPlugVST3View(*this);
}

tresult IPlugVST3::getEditorState(IBStream*)
{
  return kResultOk;
}

tresult IPlugVST3::setEditorState(IBStream*)
{
  return kResultOk;
}

tresult IPlugVST3::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID&)
{
  return kResultFalse;
}

tresult IPlugVST3::setChannelContextInfos(IAttributeList*)
{
  return kResultOk;
}

tresult IPlugVST3::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IMidiMapping, ChannelContext::IInfoListener>(this, iid, obj))
    return kResultOk;
  return SingleComponentEffect::queryInterface(iid, obj);
}

} // namespace iplug
