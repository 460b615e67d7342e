#pragma once

// Whether a shared object holds every segment that its ELF program headers name, checked before
// the dynamic loader maps it: the loader maps a cut file without a word, and the first touch of
// a page beyond its end kills the host with SIGBUS.

#include <string>

namespace harness
{

// main thread: empty when the file holds all its segments (or is no 64-bit ELF file, which the
// loader itself refuses); else why not, in a few words.
std::string checkElfSegments(const std::string& path);

} // namespace harness
