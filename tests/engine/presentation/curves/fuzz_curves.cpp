// libFuzzer target: the one-line text forms of tracks, transforms, gradients and controllers, from
// any bytes.
// Whatever is read must sample, edit and write back without a fault; a text that reads into keys
// must read back from its own written form into the same keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/presentation/curves/Controller.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "platform/Files.h"

namespace {

template <typename Curve>
void Exercise(const Ref<Curve>& curve) {
  curve->Sort();
  if constexpr (std::is_same_v<Curve, TTrack>) {
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) curve->GetDim(t);
    curve->SplitIn(0.5f);
    curve->RemoveDim(0);
  } else if constexpr (std::is_same_v<Curve, TTransform>) {
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) curve->GetTfr(t);
    curve->SplitIn(0.5f);
    curve->RemoveTFR(0);
  } else {
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) curve->GetRGB(t);
    curve->SplitIn(0.5f);
    if (!curve->rgb.empty()) curve->DeleteRGB(curve->rgb[0]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = platform::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  Ref<TTrack> track = TrackFromString(text);
  if (TrackFromString(track->ToString())->dim.size() != track->dim.size()) __builtin_trap();
  Exercise(track);
  Ref<TTransform> transform = TransformFromString(text);
  if (TransformFromString(transform->ToString())->tfr.size() != transform->tfr.size()) __builtin_trap();
  Exercise(transform);
  Ref<TGradient> gradient = GradientFromString(text);
  if (GradientFromString(gradient->ToString())->rgb.size() != gradient->rgb.size()) __builtin_trap();
  Exercise(gradient);
  gradient->Free();
  // A controller's written form settles after one more round (a point of an unknown kind writes
  // the empty text, which reads back as a default point).
  Ref<TAppController> controller = ControllerFromString(text);
  const String once = ControllerFromString(controller->Save())->Save();
  if (ControllerFromString(once)->Save() != once) __builtin_trap();
  for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) controller->GetValue(t);
  controller->PutNewPoint(0.5f);
  if (!controller->Values.empty()) controller->RemovePoint(controller->Values.front());
  return 0;
}
