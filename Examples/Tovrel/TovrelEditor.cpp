/*
 * Stores two callables on the plug-in, so that creating the graphics context and controls waits
 * until they are called.
 */
#include "TovrelEditor.h"

#include "IGraphics.h"
#include "Tovrel.h"
#include "TovrelConfig.h"

iplug::igraphics::IGraphics* GraphicsFactoryCallback::operator()() const
{
  return iplug::igraphics::MakeGraphics(*plug, tovrel::kEditorWidth, tovrel::kEditorHeight,
                                        tovrel::kEditorFps, tovrel::kEditorScale);
}

void InstallTovrelEditor(Tovrel& plug)
{
  // Keeps a bare pointer, so the plug-in must outlive every copy of this callable.
  plug.mMakeGraphicsFunc = GraphicsFactoryCallback{&plug};
  plug.mLayoutFunc = EditorLayoutCallback;
}
