#pragma once

#include "FObject.h"
#include "IRunLoop.h"

namespace iplug
{
namespace igraphics
{

// What the editor's window registers with the host's run loop: a descriptor handler or a timer
// handler, passing the host's calls on to its client. A host may keep its reference after
// unregistering and even call once more, so the client detaches it before going away and a late
// call does nothing. Main thread.
class LinuxRunLoopHandler : public Steinberg::FObject,
                            public Steinberg::Linux::IEventHandler,
                            public Steinberg::Linux::ITimerHandler
{
public:
  class Client
  {
  public:
    // main thread: the host's run loop found the descriptor readable.
    virtual void OnFDIsSet(int fd) = 0;
    // main thread: the host's run loop fired the timer.
    virtual void OnTimer() = 0;

  protected:
    ~Client() = default;
  };

  // main thread
  explicit LinuxRunLoopHandler(Client& client) : mClient(&client) {}
  // main thread: no call reaches the client afterwards.
  void Detach() { mClient = nullptr; }

  // IEventHandler, ITimerHandler (main thread, from the host's run loop)
  void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
  void onTimer() override;

  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  Client* mClient;
};

} // namespace igraphics
} // namespace iplug
