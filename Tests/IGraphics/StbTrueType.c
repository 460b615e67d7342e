// stb_truetype compiled into the test program, so that the sanitizers see its reads of a font's
// bytes: Debian's libstb is built without them. These definitions take the place of the
// library's for the whole program.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
