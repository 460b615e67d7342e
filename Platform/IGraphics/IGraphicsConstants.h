#pragma once

namespace iplug
{
namespace igraphics
{

// How a drawing is composited over what lies below it. Only plain source-over is used.
enum class EBlend
{
  SrcOver = 0,
  Default = SrcOver
};

// The axis along which a control or a bubble is laid out.
enum class EDirection
{
  Vertical = 0,
  Horizontal = 1
};

// What the corner resize handle changes: the draw scale of the whole panel, or the panel's size.
enum class EUIResizerMode
{
  Scale = 0,
  Size = 1
};

// Pointer shapes the editor asks the platform for.
enum class ECursor
{
  ARROW,
  SIZENWSE
};

// Horizontal placement of text in its box.
enum class EAlign
{
  Near,
  Center,
  Far
};

// Vertical placement of text in its box.
enum class EVAlign
{
  Top,
  Middle,
  Bottom
};

// The parameter index of a control value that is bound to no parameter.
constexpr int kNoParameter = -1;

// A control value index meaning "every value of the control".
constexpr int kNoValIdx = -1;

// The tag of a control that is attached without one.
constexpr int kNoTag = -1;

} // namespace igraphics
} // namespace iplug
