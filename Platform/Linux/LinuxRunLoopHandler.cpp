/*
 * Passes the host's descriptor and timer calls on to the client while one is attached, and answers
 * queryInterface for both handler interfaces before leaving the rest to FObject.
 */
#include "LinuxRunLoopHandler.h"

using namespace Steinberg;

namespace iplug
{
namespace igraphics
{

void LinuxRunLoopHandler::onFDIsSet(Linux::FileDescriptor fd)
{
  if (mClient)
    mClient->OnFDIsSet(fd);
}

void LinuxRunLoopHandler::onTimer()
{
  if (mClient)
    mClient->OnTimer();
}

tresult LinuxRunLoopHandler::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<Linux::IEventHandler, Linux::ITimerHandler>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace igraphics
} // namespace iplug
