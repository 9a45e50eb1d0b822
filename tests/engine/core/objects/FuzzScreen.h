#pragma once
// The root that screen-file fuzz targets read their objects into: a screen as far as the object
// tree can tell, which keeps the deferred requests for the target to run.
#include <limits>
#include <vector>

#include "engine/core/objects/Factory.h"
#include "engine/core/objects/GameObject.h"

class FuzzScreen : public TAppObj {
public:
  std::vector<Ref<TAppRequest>> requests;
  bool IsScreen() const override { return true; }
  int GetNewId() override {
    int highest = 0;
    TList<TAppObj> all;
    FindAllObjects(all);
    for (const Ref<TAppObj>& obj : all)
      if (dynamic_cast<TGameObject*>(obj.Get()) && obj->Id > highest) highest = obj->Id;
    return highest == std::numeric_limits<int>::max() ? 0 : highest + 1;
  }
  void AddRequest(const Ref<TAppRequest>& request) override { requests.push_back(request); }
};
