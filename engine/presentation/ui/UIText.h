#pragma once
// Text widgets: a word-wrapped text box of a fixed width and a one-line label, each showing a line
// of the screen's text file, a tagged text or the text of the screen file, in that order. A label
// can instead follow the live value of a name path.
#include "engine/core/system/AppPointer.h"
#include "engine/presentation/text/TextBox.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIObject.h"

// A block of word-wrapped lines laid out to the widget's width.
class TUITextBox : public TUIObject {
  QT_CLASS(TUITextBox);

  TUITextBox();

  Ref<TTextBox> TextBox;
  String CurrText = u"Text";
  String Tag;
  Ref<TTextClass> Class;
  float VSpace = 1.0f;
  int Align = 1;   // 0 left, 1 centre, 2 right, 3 justified
  int VAlign = 1;  // 0 top, 1 middle, 2 bottom at the position
  int isInt = 0;

  virtual float GetHeight();
  virtual void CopyTextData(TUITextBox& target);
  virtual void SetWidth(float w);
  virtual void SetAlign(int align);
  virtual void SetVAlign(int align);
  virtual void SetClass(const Ref<TTextClass>& style);
  virtual void SetTag(StringView tag);
  virtual void RecountWidth();
  virtual void RecountVSpace();
  virtual String GetClassString();  // "TextBox"
  // The style's name; empty without a style.
  String GetStyleName() const;

  // Lays the text out to the width; a word wider than it is cut into pieces that fit, after its
  // last slash that fits where there is one, so no line runs past the widget's sides.
  void SetText(StringView text) override;
  void DrawType() override;
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  void CopyOwn(TGameObject& target) override;
  int GetType() override { return 5; }
};

// One line of text in a style, placed by its alignment about the widget's position.
class TUILabel : public TUIObject {
  QT_CLASS(TUILabel);

  TUILabel();

  String CurrText = u"Label";
  String Tag;
  Ref<TTextClass> Class;
  int Align = 0;   // the position is the text's 0 left end, 1 centre, 2 right end
  int VAlign = 0;  // the position is the text's 0 top, 1 middle, 2 bottom
  float Height = 0, Width = 0;  // measured at the last draw
  int isInt = 0;
  String PointerName;
  Ref<TAppPointer> AppPointer;

  virtual void CopyLabelData(TUILabel& target);
  virtual void SetAlign(int align);
  virtual void SetVAlign(int align);
  virtual void SetTag(StringView tag);
  virtual void SetClass(const Ref<TTextClass>& style);
  virtual int GetTextWidth();
  // The pointer built again from PointerName (none for an empty name).
  virtual void RebuildPointer();
  virtual String GetClassString();  // "Label"
  // The style's name; empty without a style.
  String GetStyleName() const;

  void SetText(StringView text) override;
  void DrawType() override;
  void UpdateUIType() override;
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  void OnStart() override;
  void OnPrepare() override;
  void CopyOwn(TGameObject& target) override;
  int GetType() override { return 6; }
};

// The style named exactly so, else the default style (a plain one when no style was read).
Ref<TTextClass> TextClassOrDefault(StringView name);
