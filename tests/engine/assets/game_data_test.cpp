// The generated game data, decoded with the same libraries the game reads it with. Runs in the
// run folder, where the build has written the data.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include "engine/gl/resource_image.h"
#include "support/engine_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
};

std::string FindSound(const std::string& base) {
  for (const char* ext : {".wav", ".mp3", ".ogg"})
    if (std::filesystem::exists(base + ext)) return base + ext;
  return {};
}

Decoded Decode(const std::string& path) {
  Decoded out;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return out;
  out.channels = info.channels;
  out.rate = info.samplerate;
  std::vector<float> block(4096 * info.channels);
  sf_count_t got;
  while ((got = sf_readf_float(file, block.data(), 4096)) > 0)
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  return out;
}

TEST(GameData, EverySoundDecodesAndStaysBelowFullScale) {
  for (const char* name : {"pickup", "powerup_appears", "wallimpact", "paddleimpact", "crystal1", "crystal2",
                           "hydrotopos", "menuopen", "menumove", "menuselect", "newball", "score", "winner"}) {
    SCOPED_TRACE(name);
    const std::string path = FindSound(std::string("sounds/") + name);
    ASSERT_FALSE(path.empty());
    const Decoded sound = Decode(path);
    ASSERT_GT(sound.samples.size(), 1000u);
    EXPECT_EQ(sound.rate, 44100);
    float peak = 0;
    for (float s : sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f) << "too quiet";
    EXPECT_LT(peak, 0.99f) << "clipped";
  }
}

// The music plays as a looping sample: no jump and no silence where the end meets the start
// (an encoder's priming gap or a fade would be heard at every loop).
TEST(GameData, MusicLoopsWithoutASeam) {
  const Decoded music = Decode(FindSound("sounds/hydrotopos"));
  ASSERT_EQ(music.channels, 2);
  const size_t frames = music.samples.size() / 2;
  EXPECT_GE(frames, 30u * 44100u);
  constexpr size_t kWindow = 882;  // 20 ms
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    auto sample = [&](size_t i) { return music.samples[i * 2 + c]; };
    std::vector<float> steps;
    steps.reserve(frames);
    for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(sample(i) - sample(i - 1)));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    EXPECT_LE(std::abs(sample(0) - sample(frames - 1)), steps[steps.size() * 999 / 1000]);

    std::vector<float> loudness;
    for (size_t start = 0; start + kWindow <= frames; start += kWindow) {
      double sum = 0;
      for (size_t i = start; i < start + kWindow; ++i) sum += sample(i) * sample(i);
      loudness.push_back(static_cast<float>(std::sqrt(sum / kWindow)));
    }
    const float first = loudness.front();
    const float last = loudness.back();
    std::nth_element(loudness.begin(), loudness.begin() + loudness.size() / 2, loudness.end());
    const float median = loudness[loudness.size() / 2];
    EXPECT_GT(first, 0.25f * median);
    EXPECT_GT(last, 0.25f * median);
  }
}

// The board is drawn over the play: its frame is opaque, its playfield lets everything through.
TEST(GameData, BoardFrameIsOpaqueAndPlayfieldClear) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, "textures/objects/board.png"));
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  // Board-local units (560 across): frame above the wall at y 95, playfield inside.
  auto alpha_at = [&](double x, double y) {
    const int px = static_cast<int>(x / 560 * image.width);
    const int py = static_cast<int>(y / 560 * image.height);
    return pixels[(static_cast<size_t>(py) * image.width + px) * 4 + 3];
  };
  EXPECT_EQ(alpha_at(280, 10), 255);
  EXPECT_EQ(alpha_at(280, 540), 255);
  EXPECT_LT(alpha_at(150, 200), 20);
  EXPECT_LT(alpha_at(400, 380), 20);
}

// Every picture the game loads, read by the game's own image reader from the run folder; the
// pictures the game blends by their alpha must carry an alpha channel.
class GamePictures : public karom_test::EngineTest {};

TEST_F(GamePictures, EveryPictureLoadsWithPowerOfTwoSizesAndAlphaWhereBlended) {
  struct Picture {
    const char* name;
    bool alpha;
  };
  const Picture pictures[] = {
      {"textures\\fonts\\emulator", true},        {"textures\\objects\\board", true},
      {"textures\\objects\\paddle", true},        {"textures\\objects\\ball", true},
      {"textures\\objects\\crystal", true},       {"textures\\objects\\wallimpact", true},
      {"textures\\objects\\paddleimpact", true},  {"textures\\objects\\trail", false},
      {"textures\\objects\\warp", false},         {"textures\\objects\\monkey", false},
      {"textures\\objects\\banana", false},       {"textures\\objects\\icon", true},
      {"textures\\objects\\icon_chess", false},   {"textures\\objects\\icon_flower", false},
      {"textures\\objects\\icon_hourglass", false}, {"textures\\objects\\icon_crystal", false},
      {"textures\\objects\\icon_concave", false}, {"textures\\objects\\icon_bomb", false},
      {"textures\\objects\\flower", true},        {"textures\\objects\\flowerpower", true},
      {"textures\\particles\\ballsparks", false}, {"textures\\particles\\shard1", true},
      {"textures\\particles\\shard2", true},      {"textures\\particles\\shard3", true},
      {"textures\\particles\\shard4", true},      {"textures\\particles\\shard5", true},
      {"textures\\menu\\logo", true},             {"textures\\menu\\score", true},
      {"textures\\menu\\owngoal", true},          {"textures\\menu\\hourglass", false},
      {"textures\\menu\\mosaic", false},          {"textures\\menu\\bomb", false},
      {"textures\\menu\\crystal", false},         {"textures\\menu\\concave", false},
      {"textures\\menu\\flower", false},
  };
  // The engine's program folder is a temporary one (its log is read below); it sees the pictures.
  karom_test::ShowFolderAt(std::filesystem::current_path() / "textures", Root() + "textures");
  auto power_of_two = [](int32_t n) { return n >= 4 && (n & (n - 1)) == 0; };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    KRImage image(picture.name, nullptr);
    ASSERT_TRUE(image.IsLoaded());
    const int32_t width = image.Bitmap ? image.Width : image.DataWidth;
    const int32_t height = image.Bitmap ? image.Height : image.DataHeight;
    EXPECT_TRUE(power_of_two(width) && power_of_two(height)) << width << " x " << height;
    if (picture.alpha) EXPECT_EQ(image.Format, kFormatRGBA);
  }
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
