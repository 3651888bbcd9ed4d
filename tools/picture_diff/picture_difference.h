#pragma once
// How far two pictures of one size differ, shared by the picture checks of the tests and the
// karom_picture_diff tool so that both print the same figures: the largest difference of a colour channel
// (alpha aside) and where it first occurs, the share of pixels with any difference and the share of those
// differing by more than two levels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

struct TPictureDifference {
  int Largest = 0;
  size_t LargestAt = 0;  // pixel index, rows first
  double DifferingShare = 0.0;
  double ClearlyDifferingShare = 0.0;
};

// The largest channel difference of one pixel, from its first byte in each picture.
inline int PixelDifference(const uint8_t* a, const uint8_t* b) {
  int largest = 0;
  for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[c] - b[c]));
  return largest;
}

// Pictures of RGBA pixels, pixels of them compared.
inline TPictureDifference ComparePixels(const uint8_t* a, const uint8_t* b, size_t pixels) {
  TPictureDifference difference;
  size_t differing = 0, clearly = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const int pixel = PixelDifference(a + i * 4, b + i * 4);
    if (pixel > difference.Largest) {
      difference.Largest = pixel;
      difference.LargestAt = i;
    }
    differing += pixel > 0 ? 1 : 0;
    clearly += pixel > 2 ? 1 : 0;
  }
  const double count = static_cast<double>(std::max<size_t>(pixels, 1));
  difference.DifferingShare = static_cast<double>(differing) / count;
  difference.ClearlyDifferingShare = static_cast<double>(clearly) / count;
  return difference;
}
