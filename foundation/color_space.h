#pragma once

#include <cstdint>

// Conversions between red-green-blue and the hue-saturation-lightness / hue-saturation-value models. Every
// component is a double in 0 .. 1; hue is a fraction of a full turn.

// One channel of the lightness model; hue in degrees (brought into range by one turn at most).
double HueChannel(double m1, double m2, double hue);

void HSLToRGB(double h, double s, double l, double* r, double* g, double* b);

// A negative hue writes nothing.
void HSVToRGB(double h, double s, double v, double* r, double* g, double* b);

// Returns 1 for a grey (no hue; h and s are 0), else 0.
int32_t RGBToHSL(double r, double g, double b, double* h, double* s, double* l);

// Inputs are clamped to 0 .. 1. Returns false for a grey (h is 0).
bool RGBToHSV(double r, double g, double b, double* h, double* s, double* v);
