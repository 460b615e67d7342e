#include "TovrelEditor.h"

// No editor yet: nothing to install, so the framework's callable slots stay empty and the host
// finds no editor to open. The editor's own file takes this one's place.
void InstallTovrelEditor(Tovrel&) {}
