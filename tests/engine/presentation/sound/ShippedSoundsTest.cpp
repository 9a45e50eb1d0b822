// Every sound and music of the shipped data folder's lists decodes, stays below full scale, has
// no DC offset, and a looped one closes its loop without a jump; looped music runs at least a
// minute before it repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"
#include "platform/SoundDecode.h"
#include "support/BuildPaths.h"

namespace {

struct Listed {
  std::string file;
  int id;
  String url;
  int looped;
};

std::vector<Listed> ReadList(const std::string& file, StringView block) {
  const String folder = platform::FromUtf8(testsupport::DataFolder()) + u"/";
  const Ref<TBlockFile> root = LoadBlockFile(folder + u"App/" + platform::FromUtf8(file));
  std::vector<Listed> out;
  for (const Ref<TBlockFile>& entry : GetChildBlocks(root, block)) {
    EXPECT_TRUE(BlockExists(entry, u"Volume")) << file;
    EXPECT_TRUE(BlockExists(entry, u"isLoadedAtSetup")) << file;
    String url = BlockGetString(entry, u"Url");
    // The lists name the application folder by its macro.
    const String macro = u"[APP]";
    if (url.starts_with(macro)) url = folder + u"App/" + url.substr(macro.size());
    out.push_back({file, BlockGetInt(entry, u"Id"), url, BlockGetInt(entry, u"isLooped")});
  }
  return out;
}

std::vector<int> Ids(const std::vector<Listed>& list) {
  std::vector<int> ids;
  for (const Listed& l : list) ids.push_back(l.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(ShippedSounds, TheListsHoldTheIdsThePlayersUse) {
  EXPECT_EQ(Ids(ReadList("GlobalSounds.BlockFile", u"Sound")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23}));
  EXPECT_EQ(Ids(ReadList("GlobalMusics.BlockFile", u"Music")), (std::vector<int>{1, 2, 3, 4, 10, 11, 12, 13}));
}

TEST(ShippedSounds, EverySoundIsCleanAndEveryLoopIsSeamless) {
  std::vector<Listed> all = ReadList("GlobalSounds.BlockFile", u"Sound");
  for (const Listed& l : ReadList("GlobalMusics.BlockFile", u"Music")) all.push_back(l);
  for (const Listed& l : ReadList("GlobalAmbients.BlockFile", u"Ambient")) all.push_back(l);
  ASSERT_FALSE(all.empty());
  for (const Listed& l : all) {
    SCOPED_TRACE(l.file + " id " + std::to_string(l.id));
    // Music streams, so it is decoded here without the cap on sounds decoded whole.
    std::string bytes;
    ASSERT_TRUE(platform::ReadFileBytes(l.url, bytes));
    const bool music = l.file == "GlobalMusics.BlockFile";
    const Ref<platform::AudioSample> s =
        platform::DecodeAudioSample(bytes, platform::ToUtf8(l.url), music ? 30 * 60 : platform::kMaxSampleSeconds);
    ASSERT_TRUE(s);
    if (music && l.looped) {
      EXPECT_GE(s->LengthMs(), 60'000) << "a phrase heard over and over";
    }
    ASSERT_GT(s->Frames(), 1000);
    const std::vector<int16_t>& v = s->samples;
    double sum = 0;
    int peak = 0;
    for (int16_t x : v) {
      sum += x;
      peak = std::max(peak, std::abs(static_cast<int>(x)));
    }
    EXPECT_LT(peak, 32767 * 0.9) << "too close to full scale";
    EXPECT_LT(std::abs(sum / static_cast<double>(v.size())), 32767 * 0.005) << "DC offset";
    if (!l.looped) {
      // An effect ends at rest, so its last sample is no click.
      EXPECT_LT(std::abs(static_cast<int>(v.back())), 32767 * 0.01);
      continue;
    }
    // The step from the last frame back to the first is no bigger than the steps inside.
    const int ch = s->channels;
    double steps = 0;
    const size_t stride = static_cast<size_t>(ch);
    for (size_t i = stride; i < v.size(); ++i) steps += std::abs(v[i] - v[i - stride]);
    const double mean = steps / static_cast<double>(v.size() - static_cast<size_t>(ch));
    for (int c = 0; c < ch; ++c) {
      const int seam = std::abs(v[static_cast<size_t>(c)] - v[v.size() - static_cast<size_t>(ch - c)]);
      EXPECT_LT(seam, 4 * mean + 64) << "a jump at the loop point (mean step " << mean << ")";
    }
  }
}

}  // namespace
