#pragma once

// Static waveshaper: u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u). Small signals pass with a gain of
// 1.01; the even terms make the curve asymmetric. The input is not limited before the tangent.
// Audio thread; no state.
double saturate(double u);
