#pragma once

// The seam between the plug-in class and its editor: the constructor calls InstallTovrelEditor
// once, and it installs the editor's two callables on the plug-in's editor delegate (the one that
// creates the graphics context and the one that lays out the controls).
//
// MakeGraphics is the seam between the editor and the window system: the module links the X11
// one (TovrelGraphics.cpp), tests and tools the headless one (TovrelGraphicsHeadless.cpp).

class Tovrel;

namespace iplug
{
namespace igraphics
{

class IGraphics;
class IGEditorDelegate;

// main thread. A new graphics context for dlg, w x h points, redrawn fps times a second, at draw
// scale `scale`, with the plug-in's bundle identifier, its resources folder and the shared
// resources sub-path "Tovrel". Not open yet; the caller owns it. Never null.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);

} // namespace igraphics
} // namespace iplug

// The graphics-factory callable: the context for the plug-in at the editor's created size,
// 416 x 778 points, 60 frames a second, scale 1. Holds the plug-in, which is the delegate.
struct GraphicsFactoryCallback
{
  Tovrel* plug;

  // main thread, from IGEditorDelegate::CreateGraphics when the editor opens.
  iplug::igraphics::IGraphics* operator()() const;
};

// main thread, from IGEditorDelegate::LayoutUI each time the editor opens: attaches the resize
// handle, the background, the value bubble and the eleven bitmap controls, and loads the
// bubble's font. Keeps no state between calls.
void EditorLayoutCallback(iplug::igraphics::IGraphics* pGraphics);

// main thread, from Tovrel's constructor.
void InstallTovrelEditor(Tovrel& plug);
