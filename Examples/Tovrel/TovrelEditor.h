#pragma once

// The seam between the plug-in class and its editor: the constructor calls this once, and it
// installs the editor's two callables on the plug-in's editor delegate (the one that creates the
// graphics context and the one that lays out the controls). An instance without them has no
// editor to open.

class Tovrel;

// main thread, from Tovrel's constructor.
void InstallTovrelEditor(Tovrel& plug);
