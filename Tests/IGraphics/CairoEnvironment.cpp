#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace
{

// Releases cairo's and fontconfig's process-wide caches (filled by the fallback text face) at
// the end of the run, so that a leak checker reports only our own leaks.
class CairoEnvironment : public ::testing::Environment
{
public:
  void TearDown() override
  {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CairoEnvironment);

} // namespace
