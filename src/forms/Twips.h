#pragma once

// Layout, window positions and the saved window position are kept in twips (1/1440 inch); on screen one logical
// pixel is 15 twips.
namespace Twips {

inline constexpr int kPerPixel = 15;

constexpr int ToPixels(double twips) { return int(twips >= 0 ? twips / kPerPixel + 0.5 : twips / kPerPixel - 0.5); }
constexpr double FromPixels(int pixels) { return double(pixels) * kPerPixel; }

}
