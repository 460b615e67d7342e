#include "maxiDelayline.h"

#include <type_traits>

// The plug-in owns its lines by value and the step is defined inline in the header; the class
// must stay a plain value whose memory comes with its owner.
static_assert(std::is_trivially_copyable_v<maxiDelayline>);
static_assert(std::is_standard_layout_v<maxiDelayline>);
