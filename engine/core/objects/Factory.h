#pragma once
// The game-object factory (objects made by type id or class name, the after-create step every game
// object goes through, the prototype list of the game's own classes) and the deferred requests
// that bind references between objects of one screen file once the whole file is read.
#include <functional>
#include <vector>

#include "engine/core/objects/GameObject.h"

// A deferred action queued on a screen while it loads.
class TAppRequest : public Object {
  QT_CLASS(TAppRequest);

  Ref<Object> Obj;
  Ref<TAppObj> Screen;

  virtual void Run() {}
  // Drops Obj and Screen, then OnFree.
  virtual void Free();
  virtual void OnFree() {}
};

// Binds one field (or one element of an array field) of Obj to the object of Screen with ReqId.
class TAppRequest_FieldObject : public TAppRequest {
  QT_CLASS(TAppRequest_FieldObject);

  const FieldInfo* TheField = nullptr;
  int Ind = 0;    // element index for an array field
  int ReqId = 0;  // id of the object to bind

  void Run() override;
  void OnFree() override;
};

// A request kind with no behaviour of its own.
class TAppRequest_IntLabelPointer : public TAppRequest {
  QT_CLASS(TAppRequest_IntLabelPointer);
};

// ---- Making game objects

// By class name when one is given (the id is then not looked at), else by the id table; never
// Null. An id or class the factory cannot make gives a plain TGameObject and an error line that
// names the object (when given) and the file being loaded.
Ref<TGameObject> CreateGameObjectByType(int id, StringView className, StringView objectName = {});
// A new object of the named class (without regard to case), after-create step included. A name
// that is no registered game-object class gives a plain TGameObject and an error line.
Ref<TGameObject> CreateGameObjectByName(StringView className);
// A new TGameObject at local x, y, added last to parent when one is given, then named and
// numbered.
Ref<TGameObject> CreateGameObjectAt(float x, float y, const Ref<TAppObj>& parent, StringView name,
                                    int id);
// A new object of the object's class through the type registry (constructor only); Null for a
// class that cannot be made.
Ref<TGameObject> NewGameObjectOfSameClass(const TGameObject& object);
// The after-create step: default name, id from the root screen, OnCreate, OnRegisterFields.
void InitCreatedGameObject(TGameObject& object);

// The class the factory makes for a type id of its table; empty for ids outside it.
String FactoryClassName(int id);

// ---- Prototypes of the game's own classes

void RegisterPrototype(const Ref<TGameObject>& prototype);
// Sorts the prototypes by type id and gives each its class name (start-up).
void SetupPrototypes();
const std::vector<Ref<TGameObject>>& Prototypes();
void ClearPrototypes();
// Whether a registered prototype's class has that name (without regard to case).
bool IsPrototypeClassName(StringView className);

// ---- The screen being loaded and deferred requests

// The screen's loading sets itself here for the length of the load and clears it after; deferred
// requests made without a screen go to it.
void SetScreenBeingLoaded(TAppObj* screen);
TAppObj* ScreenBeingLoaded();

// Queues a TAppRequest_FieldObject on screen (the screen being loaded when Null) through the
// screen's AddRequest.
void AddFieldRequest(TAppObj* screen, const FieldInfo* field, const Ref<Object>& object, int id,
                     int index);

// Where the factory's on-screen notices go (the main loop shows them in the red colour preset).
// Empty: no notice is shown.
using SpecialInfoHook = std::function<void(const String& text)>;
void SetSpecialInfoHook(SpecialInfoHook hook);
