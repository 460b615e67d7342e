// Paths and effects shared by several images.
#pragma once

#include "Geometry.h"
#include "Palette.h"

#include <cairo.h>

namespace artwork
{

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A soft shadow under a circle of radius r at c: a radial fade from `alpha` at r - spread/2 to
// nothing at r + spread.
void CircleShadow(cairo_t* cr, Point c, double r, double spread, double alpha);

// A soft shadow under a rounded rectangle, built from layered outlines.
void RectShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread,
                double alpha);

// A recess cut into the faceplate around a rectangle: dark floor, shaded top-left wall, lit
// bottom-right lip. `lip` is the width of the bevel outside the rectangle.
void Recess(cairo_t* cr, double x, double y, double w, double h, double r, double lip);

// The black cover over the meter needle's pivot, centred on the pivot. The face draws all of it;
// each needle frame draws it again over the needle's root, so both must use this one drawing.
void PivotCover(cairo_t* cr, Point pivot);

// A cross-head screw of radius r.
void Screw(cairo_t* cr, Point c, double r, double slotDeg);

} // namespace artwork
