#pragma once
// The frame loop's timed on-screen messages: each stays 35 ms per character plus a second, and
// they stack upward from the bottom edge, the newest lowest. The engine's own notices (a refused
// move, an unknown object type, a display too small for every window) come here in red.
#include "engine/presentation/text/TextBox.h"
#include "platform/List.h"

// One timed on-screen message.
class TAppSpecialInfo : public Object {
  QT_CLASS(TAppSpecialInfo);

  Ref<TRGB> RGB;
  Ref<TTextBox> Text;
  int64_t Time = 0;  // the AppTime after which the message is dropped

  // Laid out without a style, the virtual screen width minus 16 wide.
  virtual void SetText(StringView text);
  // Drawn centred at y in the built-in font; gives its height, 0 when it expired (and left the list).
  virtual int Draw(float y);
};

// A new message at the front of the list.
Ref<TAppSpecialInfo> ShowSpecialInfo(StringView text, const Ref<TRGB>& colour);
// Every message from the newest up from the bottom edge (MainLoop.DrawSpecialInfo).
void DrawSpecialInfos();
// Newest first.
const TList<TAppSpecialInfo>& SpecialInfos();
void ClearSpecialInfos();

// The frame loop draws the messages; the factory's, the display's and the screens' notices show as
// red messages. Start-up.
void InstallSpecialInfoHooks();
