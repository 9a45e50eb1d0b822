#pragma once
// The newsletter sign-up: after half an hour of play the play screen opens a pop-up that asks for
// a name and an e-mail address and posts them to the maker's web server; a sign-up pays a reward
// through a hook the play screen sets. Whether the player subscribed is shared by the maker's
// games through "Newsletter.dat" in the maker's folder; play time and showings are kept there
// per game.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "branding/kvg/KVGFile.h"
#include "engine/core/appcore/AppScreen.h"
#include "engine/core/objects/GameObject.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"

// One text field of the pop-up, typed into from the keyboard's queue of characters.
class TEnterTextObject : public TGameObject {
  QT_CLASS(TEnterTextObject);
  String CurrText;
  int isTurnedOn = 1;
  int isSwitch = 0;
  int64_t SwitchTime = 0;

  // Longer names and addresses are no one's; the cap keeps the form and the file small.
  static constexpr size_t kMaxLength = 80;
  static constexpr int kCaretMs = 500;
  // The field's picture frames its text by about this much on every side.
  static constexpr float kFrame = 18;

  // Whether the character may go into a field: printable, no control or line characters.
  static bool IsTypable(int c);
  // Where the shown part of `text` starts: the longest tail that `width` measures within `room`
  // pixels (the whole text without a room), so the end being typed stays in the field.
  static size_t ShownFrom(StringView text, float room, int (*width)(StringView));
  // Whether the pointer is on the field: the line its text is drawn on (its place's width, and
  // its height or else a line of 36), with the frame around it.
  virtual int isHover();

  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
};

// A sign-up on its way: the exchange runs beside the frame loop and touches only this.
struct TSignUpJob {
  std::string host;
  int port = 80;
  std::string request;
  std::atomic<bool> done{false};
  bool completed = false;  // the exchange ran to the server's close
  std::string reply;
};

// What the server's reply means for the sign-up.
enum class SignUpResult { Subscribed, InvalidAddress, FieldsMissing, TryLater };
// A completed exchange whose status is 2xx and whose answer is neither error text subscribes; the
// two error texts are shown; anything else (no reply, a time-out, an error page) is "try later".
SignUpResult ClassifySignUpReply(bool completed, const std::string& reply);

// The pop-up "Newsletter".
class TNewsletter : public TAppPopUp {
  QT_CLASS(TNewsletter);
  String txtInvalidAdress = u"The typed email address is invalid.";
  String txtSomeFieldsAreMissing = u"You need to fill up the form.";
  String txtTryLater = u"We could not reach our server. Please try again later.";
  String txtSending = u"Sending...";
  Ref<TGameObject> Center;
  Ref<TEnterTextObject> CurrEnter;
  Ref<TEnterTextObject> EntName;
  Ref<TEnterTextObject> EntAdress;
  Ref<TUILightButton> ButtonMaybe;
  Ref<TUILightButton> ButtonSign;
  Ref<TUILightButton> ButtonDont[2];  // "ButtonOn" (ticked) and "ButtonOff"
  Ref<TUILabel> Status;               // "Sending..." while a sign-up is on its way
  std::function<void()> OnResult;
  float dAlpha = 1;
  int isAnswered = 0;  // an answer is being shown: no more input, so the reward is paid once
  std::shared_ptr<TSignUpJob> Sending;

  static constexpr float kFadeStep = 0.05f;

  virtual void GoMaybe();
  virtual void GoSign();
  // The do-not-show box: its tick goes on or off; the choice is kept when the pop-up is answered.
  virtual void ToggleDontShow();
  // The answer of a finished exchange.
  virtual void OnSignUpAnswer(SignUpResult result);

  String GetUrl() override;
  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void Interface() override;

private:
  void SetTick();
  float ApproachAlpha(float alpha) const;
};

// The program-wide newsletter state.
struct TNewsletterState {
  int on = 0;
  int Subscribed = 0;
  int DontShow = 0;
  int Seconds = 0;
  int Minutes = 0;
  int HowManyTimes = 0;
  int64_t nextTick = 0;
  Ref<TNewsletter> popup;
  String keyPrefix;
  String makerFolder;
  Ref<TKVGFile> file;
  Ref<Object> sender;  // the sign-up's TNewsletterSender, made on first use
};
TNewsletterState& NewsletterState();

// What the sign-up uses of the game above it; the game's start-up fills these.
struct TNewsletterHooks {
  // The shared message pop-up with the text and only an Ok button.
  std::function<void(StringView text)> ShowMessage;
  // The developer-keys flag ("Cheats.txt").
  std::function<bool()> CheatsOn;
};
TNewsletterHooks& NewsletterHooks();

inline constexpr int kNewsletterMinutes = 30;
// More showings than anyone sits through; a count read past it is taken as it.
inline constexpr int kMaxShowings = 10000;

// Start-up: on when "Branding/newsletter" exists in the data folder; then the pop-up is made and
// the shared file read.
void InitNewsletter();
Ref<TNewsletter> CreateNewsletter();
// The maker's server from the data folder's "Server" block ("Host", "Port", "Path"); what it does
// not give keeps its value.
void LoadNewsletterServer(StringView path);
// Every update of the play screen: opens the pop-up when it is due.
void ShowNewsletterIfDue();
// Counts play time in whole seconds; true when the pop-up is due (F10 with cheats at once).
bool Update_Newsletter();
// "Newsletter.dat" of the maker's folder.
String NewsletterFile();
String NewsletterFlagFile();
void PrepareNewsletterFolder();
// Re-reads the shared file, sets this game's values (Subscribed never goes down) and writes it
// through a temporary file; a file that cannot be read as groups is left alone. False when
// nothing was written.
bool SaveNewsletterData();
void LoadNewsletterData();
// Starts the sign-up beside the frame loop; null ("Too Fast") within a second of the last one.
std::shared_ptr<TSignUpJob> SendNewsletterSubscription(StringView name, StringView address);
// Gives the pop-up its reward hook; false while there is no pop-up.
bool SetNewsletterReward(std::function<void()> reward);
