#pragma once

// Ctrl-C or a termination request while a command runs: instead of dying with a half-written
// temporary file, the command sees the request between blocks and stops cleanly.

namespace tovrel
{

class Interruption
{
public:
  // Catches SIGINT, SIGTERM and SIGHUP from now on.
  static void install();
  static bool requested();
  // The signal that asked, 0 while none has; a command it ends exits with 128 + its number.
  static int signalNumber();
};

} // namespace tovrel
