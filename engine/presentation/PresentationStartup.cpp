/*
 * Connects the presentation layer to the engine's start-up by filling the shared hooks object with
 * functions. Most of the work is only stored here and runs when the engine calls the hooks, while
 * the sound manager is installed at once. The class hook first goes through the layer's classes
 * and then installs the screen, image field, component and special info pieces. Format, text class
 * and particle image loading have hooks of their own, so the engine decides when each of them
 * runs.
 */
#include "engine/presentation/PresentationStartup.h"

#include "engine/core/appcore/EngineStartup.h"
#include "engine/presentation/curves/Controller.h"
#include "engine/presentation/curves/Shape.h"
#include "engine/presentation/components/AdvAnimator.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "engine/presentation/media/AppFont.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/media/ImageFieldCodec.h"
#include "engine/presentation/particles/EmittShape.h"
#include "engine/presentation/particles/Emitter.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "engine/presentation/particles/Particle.h"
#include "engine/presentation/particles/SysParticle.h"
#include "engine/presentation/sound/SoundManager.h"
#include "engine/presentation/text/TextBox.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/RasterAnim.h"
#include "engine/presentation/ui/UIAnimImage.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIObject.h"
#include "engine/presentation/components/Collider.h"
#include "engine/presentation/text/SpecialInfo.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"

namespace {

// In the order the engine names them, after the core's own.
void RegisterPresentationClasses() {
  // The results are dropped, so these calls count only for their effect and their order. A new
  // class of this layer needs its own line, placed where the order allows it.
  TRasterAnimFrame::StaticClass();
  TRasterAnim::StaticClass();
  TTextBox::StaticClass();
  TWord::StaticClass();
  TWordLine::StaticClass();
  TTextClass::StaticClass();
  TAppSound::StaticClass();
  TAppMusic::StaticClass();
  TAppSoundObj::StaticClass();
  TAppMusicObj::StaticClass();
  TAppAmbientObj::StaticClass();
  SoundManager::StaticClass();
  TClass::StaticClass();
  ClassManager::StaticClass();
  ImagesManager::StaticClass();
  TAppImage::StaticClass();
  TAppImageAnim::StaticClass();
  TAppTexture::StaticClass();
  TAppImagePack::StaticClass();
  TAppImageArray::StaticClass();
  TAppImageFramesInside::StaticClass();
  TAppImageFrames::StaticClass();
  TAppFont::StaticClass();
  TAppTextFormat::StaticClass();
  TUIObject::StaticClass();
  TUIImage::StaticClass();
  TUIAnimImage::StaticClass();
  TAppShape::StaticClass();
  TContValStat::StaticClass();
  TAppController::StaticClass();
  TUITextBox::StaticClass();
  TUILabel::StaticClass();
  TUIButton::StaticClass();
  TUITextButton::StaticClass();
  TUILightButton::StaticClass();
  TAppCollider::StaticClass();
  TAppViewPort::StaticClass();
  TAppSpecialInfo::StaticClass();
  TTrack::StaticClass();
  TTransform::StaticClass();
  TGradient::StaticClass();
  TAppAnim::StaticClass();
  TAppAnimator::StaticClass();
  TAdvAnim::StaticClass();
  TAppAdvAnimator::StaticClass();
  TEmitter::StaticClass();
  TBasicEmitter::StaticClass();
  TTransGradEmitter::StaticClass();
  TStandardEmitter::StaticClass();
  TRoutedEmitter::StaticClass();
  TParticleSystemEmitter::StaticClass();
  TParticlePackage::StaticClass();
  TParticle::StaticClass();
  TTransGradParticle::StaticClass();
  TStandardParticle::StaticClass();
  TRoutedParticle::StaticClass();
  TSysParticle::StaticClass();
  TSimpleParticle::StaticClass();
  TSysParticleSettings::StaticClass();
  TEmittShape::StaticClass();
  TEmittShapeCircle::StaticClass();
}

}  // namespace

void InstallPresentationStartup() {
  // This is a reference to the engine's own object, so the assignments below take effect there and
  // replace whatever the same hooks held before.
  TEngineStartupHooks& hooks = EngineStartupHooks();
  // The lambda captures nothing and runs later, when the engine reaches class registration. Inside
  // it the classes come before the installers, so each installer runs with this layer's classes
  // already gone through.
  hooks.RegisterClasses = [] {
    RegisterPresentationClasses();
    InstallWidgetScreenHooks();
    // Image fields of screen files go through the image assets, which core cannot see.
    InstallImageFieldCodec();
    InstallAnimatorComponent();
    InstallAdvAnimatorComponent();
    InstallColliderAndViewPortComponents();
    InstallSpecialInfoHooks();
  };
  // These three are stored, not called; nothing is loaded until the engine invokes them.
  hooks.LoadFormats = LoadFormats;
  hooks.LoadTextClasses = ClassManager::LoadClasses;
  hooks.LoadParticleImages = LoadParticleImages;
  // Runs during this call rather than from a hook, so it takes place before the engine's class
  // registration.
  InstallSoundManager();
}
