// Compares pictures of the same size: for each pair of PNG files (or each file of the same name in two
// folders) it prints the largest difference of a colour channel and the share of pixels that differ.
//   karom_picture_diff BEFORE.png AFTER.png [DIFFERENCE.png]
//   karom_picture_diff BEFORE_FOLDER AFTER_FOLDER
// DIFFERENCE.png shows each pixel's largest channel difference, eight times brighter.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/picture_diff/picture_difference.h"

namespace {

namespace fs = std::filesystem;

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgba;
};

bool Read(const fs::path& path, TPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGBA;
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.Rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

void WriteDifference(const TPicture& a, const TPicture& b, const fs::path& path) {
  std::vector<unsigned char> grey(a.Rgba.size() / 4);
  for (size_t i = 0; i < grey.size(); ++i) {
    grey[i] = static_cast<unsigned char>(std::min(255, PixelDifference(&a.Rgba[i * 4], &b.Rgba[i * 4]) * 8));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(a.Width);
  image.height = static_cast<png_uint_32>(a.Height);
  image.format = PNG_FORMAT_GRAY;
  png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr);
}

// Prints one line for the pair; false when they cannot be compared.
bool Report(const fs::path& before, const fs::path& after, const std::string& label,
            const fs::path& differencePath = {}) {
  TPicture a, b;
  if (!Read(before, a) || !Read(after, b)) {
    std::printf("%-24s cannot be read\n", label.c_str());
    return false;
  }
  if (a.Width != b.Width || a.Height != b.Height) {
    std::printf("%-24s sizes differ: %dx%d and %dx%d\n", label.c_str(), a.Width, a.Height, b.Width, b.Height);
    return false;
  }
  const TPictureDifference difference = ComparePixels(a.Rgba.data(), b.Rgba.data(), a.Rgba.size() / 4);
  if (!differencePath.empty()) WriteDifference(a, b, differencePath);
  const auto width = static_cast<size_t>(a.Width);
  std::printf("%-24s largest channel difference %3d (at %d, %d), %7.3f %% of the pixels differ, %7.3f %% by more than 2\n",
              label.c_str(), difference.Largest, static_cast<int>(difference.LargestAt % width),
              static_cast<int>(difference.LargestAt / width), 100.0 * difference.DifferingShare,
              100.0 * difference.ClearlyDifferingShare);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s BEFORE AFTER [DIFFERENCE] (two PNG files or two folders of them)\n", argv[0]);
    return 2;
  }
  const fs::path before = argv[1], after = argv[2];
  if (!fs::is_directory(before)) {
    return Report(before, after, after.filename().string(), argc == 4 ? fs::path(argv[3]) : fs::path()) ? 0 : 1;
  }
  std::vector<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(before)) {
    if (entry.path().extension() == ".png" && fs::exists(after / entry.path().filename())) {
      names.push_back(entry.path().filename());
    }
  }
  std::sort(names.begin(), names.end());
  bool all = true;
  for (const fs::path& name : names) all = Report(before / name, after / name, name.stem().string()) && all;
  return all ? 0 : 1;
}
