#pragma once
// TList: the program's doubly linked list of shared objects, in the order they were put in.
//
// Lists are walked while they change (covers, particles, captions, sounds remove themselves
// during the walk), so links are counted objects: a walk holds the link it stands on, and a
// removed link keeps its way forward. Removing the current link, or any other, during a walk
// neither crashes nor skips or repeats the links still in the list. Links added during a walk may
// or may not be visited. Sort and Reverse during a walk reorder what the walk sees next.
// The backward way (PrevLink) is not kept by removed links.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace platform {

// The one class information every TList answers with ("TList", no factory).
const ClassInfo& ListClassInfo();

template <typename T>
class TList;

// One place in a TList, holding one value.
template <typename T>
class TLink final : public Object {
public:
  const Ref<T>& Value() const { return value_; }
  // Still in its list.
  bool InList() const { return list_ != nullptr; }
  // The next link still in the list, Null at the end. From a removed link: the first link after
  // it that is still in the list.
  Ref<TLink> NextLink() const { return Ref<TLink>(NextInList()); }
  // The previous link in the list; Null at the start and for a removed link.
  Ref<TLink> PrevLink() const { return Ref<TLink>(prev_); }
  // Takes the link out of its list; nothing when it is already out.
  void Remove() {
    if (list_) list_->Unlink(this);
  }

  ~TLink() override {
    // Release the chain behind this link one by one, not recursively: a cleared list of many
    // links would otherwise nest one destructor per link.
    TLink* next = next_.Detach();
    while (next && next->RefCount() == 1) {
      TLink* after = next->next_.Detach();
      next->Release();
      next = after;
    }
    if (next) next->Release();
  }

private:
  friend class TList<T>;
  explicit TLink(Ref<T> value) : value_(std::move(value)) {}

  TLink* NextInList() const {
    TLink* n = next_.Get();
    while (n && !n->list_) n = n->next_.Get();
    return n;
  }

  Ref<T> value_;
  Ref<TLink> next_;  // owns the following link; kept after removal
  TLink* prev_ = nullptr;
  TList<T>* list_ = nullptr;
};

// Doubly linked list of Ref<T>; TList<Object> holds any object. Null values are allowed.
template <typename T>
class TList : public Object {
public:
  using Link = TLink<T>;
  using QtSelf = TList;
  static const ClassInfo& StaticClass() { return ListClassInfo(); }
  const ClassInfo* GetClass() const override { return &ListClassInfo(); }

  // Forward walk over the values; see the file comment for removal while walking.
  class Iterator {
  public:
    using value_type = Ref<T>;
    using difference_type = std::ptrdiff_t;
    using reference = Ref<T>;
    using pointer = void;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    explicit Iterator(Ref<Link> link) : link_(std::move(link)) {}
    Ref<T> operator*() const { return link_->Value(); }
    Iterator& operator++() {
      link_ = link_->NextLink();
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Iterator& o) const { return link_.Get() == o.link_.Get(); }
    const Ref<Link>& GetLink() const { return link_; }

  private:
    Ref<Link> link_;
  };

  TList() = default;
  TList(const TList& o) : Object(o) {
    for (const Ref<T>& v : o) AddLast(v);
  }
  TList(TList&& o) noexcept { Take(o); }
  TList& operator=(const TList& o) {
    if (this != &o) {
      std::vector<Ref<T>> values = o.ToArray();
      Clear();
      for (Ref<T>& v : values) AddLast(std::move(v));
    }
    return *this;
  }
  TList& operator=(TList&& o) noexcept {
    if (this != &o) {
      Clear();
      Take(o);
    }
    return *this;
  }
  ~TList() override { Clear(); }

  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  Ref<Link> AddFirst(Ref<T> value) { return InsertAfter(nullptr, std::move(value)); }
  Ref<Link> AddLast(Ref<T> value) { return InsertAfter(last_, std::move(value)); }
  // The link must be in this list (else a fault).
  Ref<Link> InsertBeforeLink(Ref<T> value, const Ref<Link>& link) {
    CheckOwn(link);
    return InsertAfter(link->prev_, std::move(value));
  }
  Ref<Link> InsertAfterLink(Ref<T> value, const Ref<Link>& link) {
    CheckOwn(link);
    return InsertAfter(link.Get(), std::move(value));
  }

  Ref<Link> FirstLink() const { return Ref<Link>(first_.Get()); }
  Ref<Link> LastLink() const { return Ref<Link>(last_); }
  // Null when the list is empty.
  Ref<T> First() const { return first_ ? first_->value_ : Ref<T>(); }
  Ref<T> Last() const { return last_ ? last_->value_ : Ref<T>(); }
  // Index from 0; outside the list throws the array-index fault.
  Ref<T> ValueAtIndex(int index) const {
    if (index < 0 || index >= count_) ThrowArrayIndex();
    const Link* l = first_.Get();
    while (index-- > 0) l = l->next_.Get();
    return l->value_;
  }

  // The first link holding that very object; Null when none does.
  Ref<Link> FindLink(const Ref<T>& value) const {
    for (Link* l = first_.Get(); l; l = l->next_.Get())
      if (l->value_.Get() == value.Get()) return Ref<Link>(l);
    return Ref<Link>();
  }
  bool Contains(const Ref<T>& value) const { return static_cast<bool>(FindLink(value)); }
  // Removes the first link holding the object; false when none does.
  bool Remove(const Ref<T>& value) {
    Ref<Link> l = FindLink(value);
    if (!l) return false;
    Unlink(l.Get());
    return true;
  }
  // Nothing when the link is already out; a fault for a link of another list.
  void RemoveLink(const Ref<Link>& link) {
    if (!link) ThrowNullObject();
    if (!link->list_) return;
    CheckOwn(link);
    Unlink(link.Get());
  }

  void Clear() {
    for (Link* l = first_.Get(); l; l = l->next_.Get()) {
      l->list_ = nullptr;
      l->prev_ = nullptr;
    }
    Ref<Link> chain = std::move(first_);
    last_ = nullptr;
    count_ = 0;
    // The values go when `chain` does, with the list already consistent (and empty).
  }

  // Stable merge sort. compare(a, b) gives an int (negative puts a first, as the engine's sort
  // functions do) or a bool (true puts a first). Any comparison is safe, even an inconsistent one.
  template <typename Compare>
  void Sort(Compare compare) {
    std::vector<Ref<Link>> links = Links();
    std::vector<Ref<Link>> spare(links.size());
    auto before = [&](const Ref<Link>& a, const Ref<Link>& b) -> bool {
      using R = decltype(compare(a->value_, b->value_));
      if constexpr (std::is_same_v<R, bool>)
        return compare(a->value_, b->value_);
      else
        return compare(a->value_, b->value_) < 0;
    };
    const size_t n = links.size();
    for (size_t width = 1; width < n; width *= 2) {
      for (size_t lo = 0; lo < n; lo += 2 * width) {
        size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
        size_t i = lo, j = mid, k = lo;
        while (i < mid && j < hi) spare[k++] = before(links[j], links[i]) ? links[j++] : links[i++];
        while (i < mid) spare[k++] = links[i++];
        while (j < hi) spare[k++] = links[j++];
      }
      links.swap(spare);
    }
    Relink(links);
  }

  void Reverse() {
    std::vector<Ref<Link>> links = Links();
    std::vector<Ref<Link>> reversed(links.rbegin(), links.rend());
    Relink(reversed);
  }

  // A new list with the same values in the same order.
  Ref<TList> Copy() const { return New<TList>(*this); }
  std::vector<Ref<T>> ToArray() const {
    std::vector<Ref<T>> out;
    out.reserve(static_cast<size_t>(count_));
    for (const Link* l = first_.Get(); l; l = l->next_.Get()) out.push_back(l->value_);
    return out;
  }

  Iterator begin() const { return Iterator(FirstLink()); }
  Iterator end() const { return Iterator(); }

private:
  friend class TLink<T>;

  void CheckOwn(const Ref<Link>& link) const {
    if (!link) ThrowNullObject();
    if (link->list_ != this) throw Fault(FaultKind::Other, "Link is not in this list");
  }

  Ref<Link> InsertAfter(Link* after, Ref<T> value) {
    Ref<Link> link(new Link(std::move(value)));
    Link* next = after ? after->next_.Get() : first_.Get();
    link->list_ = this;
    link->prev_ = after;
    link->next_ = Ref<Link>(next);
    if (after)
      after->next_ = link;
    else
      first_ = link;
    if (next)
      next->prev_ = link.Get();
    else
      last_ = link.Get();
    ++count_;
    return link;
  }

  void Unlink(Link* l) {
    Ref<Link> keep(l);  // the predecessor's hold on it goes first
    Link* prev = l->prev_;
    if (prev)
      prev->next_ = l->next_;
    else
      first_ = l->next_;
    if (l->next_)
      l->next_->prev_ = prev;
    else
      last_ = prev;
    l->prev_ = nullptr;
    l->list_ = nullptr;  // next_ stays: a walk standing here goes on from it
    --count_;
  }

  std::vector<Ref<Link>> Links() const {
    std::vector<Ref<Link>> links;
    links.reserve(static_cast<size_t>(count_));
    for (Link* l = first_.Get(); l; l = l->next_.Get()) links.emplace_back(l);
    return links;
  }

  void Relink(const std::vector<Ref<Link>>& links) {
    if (links.empty()) return;
    for (size_t i = 0; i < links.size(); ++i) {
      links[i]->prev_ = i > 0 ? links[i - 1].Get() : nullptr;
      links[i]->next_ = i + 1 < links.size() ? links[i + 1] : Ref<Link>();
    }
    first_ = links.front();
    last_ = links.back().Get();
  }

  void Take(TList& o) noexcept {
    first_ = std::move(o.first_);
    last_ = o.last_;
    count_ = o.count_;
    o.last_ = nullptr;
    o.count_ = 0;
    for (Link* l = first_.Get(); l; l = l->next_.Get()) l->list_ = this;
  }

  Ref<Link> first_;  // owns the chain: each link owns the next
  Link* last_ = nullptr;
  int count_ = 0;
};

}  // namespace platform

using platform::TLink;
using platform::TList;
