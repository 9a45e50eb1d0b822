#pragma once
// The emitter tests' ground: a replaced clock of 20 ms frames at the engine's 50 frames a second
// (the frame factor is exactly 1), the emitter classes known by name, and a temporary data folder
// whose "ParticlesList.txt" names eight small pictures, loaded into the particle image table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/particles/Emitter.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "platform/Clock.h"
#include "tests/engine/presentation/components/ScopedScreenFolders.h"
#include "tests/engine/presentation/media/MediaFixture.h"

namespace particletest {

inline constexpr int kTableImages = 8;

class ParticleFixture : public ::testing::Test {
protected:
  void SetUp() override {
    TEmitter::StaticClass();
    TStandardEmitter::StaticClass();
    TRoutedEmitter::StaticClass();
    TParticleSystemEmitter::StaticClass();
    platform::SetMillisecsSource([this] { return now_; });
    EngineDeltaTime()->SetFPS(50);
    UpdateDeltaTime();
    Frame();
    ASSERT_EQ(FrameFactor(), 1.0f);
    // The application clock well past 0, as in a running game.
    AppTime();
    Frame(1000);
    AppTime();
    Frame();
    ClearRecentReports();
    oldAppData_ = AppDataFolder;
    AppDataFolder = BaseDir + u"App/";
    ASSERT_TRUE(platform::CreateDir(AppDataFolder + u"Particles/", true));
    std::string list;
    for (int i = 0; i < kTableImages; ++i) {
      const std::string name = "Particles/P" + std::to_string(i) + ".bmp";
      ASSERT_TRUE(platform::WriteFileAtomic(AppDataFolder + platform::FromUtf8(name), mediatest::Bmp(2 + i, 2)));
      list += name + "\n";
    }
    ASSERT_TRUE(platform::WriteFileAtomic(AppDataFolder + u"ParticlesList.txt", list));
    platform::ForgetFolderCache();
    LoadParticleImages();
    ASSERT_EQ(ParticleImages().size(), static_cast<size_t>(kTableImages));
  }
  void TearDown() override {
    ClearParticleImages();
    AppDataFolder = oldAppData_;
    Frame();  // leave the factor at 1 for the next test
    EngineDeltaTime()->SetFPS(60);
    platform::SetMillisecsSource({});
  }
  // Moves the clock by ms and takes the frame's length.
  void Frame(int ms = 20) {
    now_ += ms;
    UpdateDeltaTime();
  }
  bool Reported(const char16_t* piece) const {
    for (const ReportLine& r : RecentReports())
      if (r.text.find(piece) != String::npos) return true;
    return false;
  }

  ScopedScreenFolders folders_;
  int64_t now_ = 100000;
  String oldAppData_;
};

}  // namespace particletest
