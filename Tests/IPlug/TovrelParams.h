/*
 * Supplies test processors and delegates with the parameter set and channel layouts of the
 * plug-in. The delegate must already own at least ten parameters, because each one is fetched by
 * index and used without a check.
 */
#pragma once

#include "IPlugEditorDelegate.h"

// The ten parameters of our plug-in, initialised as its constructor does (order 0..5, 8, 7, 9,
// then the two display texts of 9; 6 keeps the defaults), on a plain editor delegate.
inline void InitTovrelParams(iplug::IEditorDelegate& d)
{
  using iplug::IParam;
  // The numbers are default, minimum, maximum and step: Threshold starts at 10, the top of its -30
  // to 10 range.
  d.GetParam(0)->InitDouble("Threshold", 10., -30., 10., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
  d.GetParam(1)->InitDouble("Attack", 10., 0.02, 200., 0.1, "ms", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
  d.GetParam(2)->InitDouble("Release", 100., 25., 500., 1., "ms", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
  d.GetParam(3)->InitDouble("Ratio", 4., 1., 20., 0.1, ":1", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
  d.GetParam(4)->InitDouble("Mix", 100., 0., 100., 1., "%", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
  d.GetParam(5)->InitDouble("Output", 0., -20., 20., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
  // The default is 1, so Bypass starts switched on.
  d.GetParam(8)->InitInt("Bypass", 1, 0, 1, "", 0, "");
  d.GetParam(7)->InitInt("External Sidechain", 0, 0, 1, "", 0, "");
  d.GetParam(9)->InitInt("Oversampling", 0, 0, 1, "", 0, "");
  d.GetParam(9)->SetDisplayText(0.0, "Oversampling Off");
  d.GetParam(9)->SetDisplayText(1.0, "Oversampling On");
}

// Each entry reads inputs-outputs, with a dot between input buses: "1.2-2" is a mono main input, a
// stereo second input and a stereo output.
constexpr const char* kTovrelChannelIO = "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2";
