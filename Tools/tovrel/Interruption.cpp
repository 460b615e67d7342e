/*
 * A signal handler stores the caught signal's number in one flag, which the command polls.
 */
#include "Interruption.h"

#include <csignal>
#include <initializer_list>

namespace tovrel
{

namespace
{

volatile std::sig_atomic_t flag = 0;

void onSignal(int signal)
{
  flag = signal;
}

} // namespace

void Interruption::install()
{
  struct sigaction action
  {
  };
  // The flags stay zero: without SA_RESTART, a blocked call can return EINTR.
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

bool Interruption::requested()
{
  return flag != 0;
}

int Interruption::signalNumber()
{
  return flag;
}

} // namespace tovrel
