#pragma once
// The map picture: taller than a texture may be, it is shipped as horizontal strips of equal
// height, "Map/Strip-0.png" from the top down. Only the strips in view and one strip's height
// around it are kept as textures; a strip further away lets go of its texture. The strips the
// picture moves toward are decoded ahead, off the drawing thread.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/media/AppImage.h"

class TMapPicture : public TGameObject {
  QT_CLASS(TMapPicture);

  int StripCount = 20;
  int StripHeight = 650;
  std::vector<Ref<TAppImage>> Strips;  // not loaded while out of reach

  // Loads the strips near the view, lets go of those two strips' heights or more away from it.
  virtual void UpdateResidentStrips();
  // How many strips hold their texture now.
  virtual int ResidentStrips() const;

  void OnSetup() override;
  void OnDraw() override;
  void OnFree() override;
  void OnRegisterFields() override;

  // How far ahead, in strips' heights from the view, the strips coming into view are decoded.
  static constexpr float kStripsAhead = 3.0f;

private:
  float lastY_ = 0;
  std::vector<char> asked_;  // per strip: its decoding ahead was asked for and not yet taken
};
