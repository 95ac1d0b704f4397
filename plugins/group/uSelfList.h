#pragma once
// TSelfList: a list of untyped references that owns its items. Every item is
// a block from std::malloc (NewBlock); deleting an item, clearing the list and
// destroying the list free the blocks, adding, inserting and extracting do
// not, and null items are never freed.

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace basketplug {

class TSelfList {
 public:
  TSelfList() = default;
  ~TSelfList() { Clear(); }
  TSelfList(const TSelfList&) = delete;
  TSelfList& operator=(const TSelfList&) = delete;

  // A zero-filled block for an item; nullptr when memory runs out.
  static void* NewBlock(std::size_t size) { return std::calloc(1, size); }

  int Add(void* item) {
    items_.push_back(item);
    return static_cast<int>(items_.size()) - 1;
  }
  void Insert(int index, void* item) { items_.insert(items_.begin() + index, item); }
  int Count() const { return static_cast<int>(items_.size()); }
  void* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  template <typename T>
  T* ItemAs(int index) const {
    return static_cast<T*>(Items(index));
  }
  // Removes the item and frees its block.
  void Delete(int index) {
    void* item = items_.at(static_cast<std::size_t>(index));
    items_.erase(items_.begin() + index);
    std::free(item);
  }
  // Removes the item and hands its block to the caller.
  void* Extract(int index) {
    void* item = items_.at(static_cast<std::size_t>(index));
    items_.erase(items_.begin() + index);
    return item;
  }
  void Clear() {
    std::vector<void*> items;
    items.swap(items_);
    for (void* item : items) std::free(item);
  }

 private:
  std::vector<void*> items_;
};

}  // namespace basketplug
