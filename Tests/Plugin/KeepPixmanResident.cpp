// libpixman, which the module loads through cairo, allocates a table in its initialiser and never
// frees it, so every unload and reload of the module would leave one table behind and the leak
// checkers would report it. Kept resident for the whole run, it is initialised once and its table
// stays reachable. Without pixman on the system this does nothing.

#include <dlfcn.h>

namespace
{
void* const kPixman = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);
} // namespace
