// Colour-space conversions between RGB and HSV. Every triple is three
// single-precision floats from 0 to 1 (red, green, blue or hue, saturation,
// value), except the byte form of RGB (0 to 255). The hue is a fraction of a
// full turn (degrees / 360). Each conversion reads the source triple first
// and writes the destination triple second; all arithmetic is single
// precision, because the style colour transforms store its results.
#ifndef KLV_BASE_HSV_H
#define KLV_BASE_HSV_H

// RGB to HSV; greys get hue 0 and saturation 0; the hue lies in [0, 1).
void zbRGBToHSV(const float rgb[3], float hsv[3]);
// The same from bytes: value = max / 255; hue and saturation from the bytes.
void zbRGBBytesToHSV(const unsigned char rgb[3], float hsv[3]);
// RGB to HSV by the hexcone rules: as zbRGBToHSV, except that a colour with
// red the largest channel and green and blue both the smallest gets hue 1.
void zbRGBToHSVHexcone(const float rgb[3], float hsv[3]);
// HSV to RGB; the hue wraps by whole turns. A negative (or NaN) hue writes
// nothing: rgb keeps its previous values.
void zbHSVToRGB(const float hsv[3], float rgb[3]);

#endif
