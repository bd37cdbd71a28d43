#ifndef ZILVEX_BASECLASSES_LIST_H
#define ZILVEX_BASECLASSES_LIST_H

// Growable array of pointers with set semantics: an item is stored at most
// once, compared by pointer identity.  The list owns its array, never the
// objects it points to.

#include <iostream>

template <class T>
class List {
public:
  T** items;
  int numItems;
  int capacity;

  List() : items(new T*[10]()), numItems(0), capacity(10) {}
  // A negative n throws std::bad_array_new_length from the allocator.
  explicit List(int n) : items(new T*[n]()), numItems(0), capacity(n) {}
  ~List() { delete[] items; }

  List(const List&) = delete;
  List& operator=(const List&) = delete;

  int getNumItems() const { return numItems; }
  T* getItem(int i) const { return items[i]; }
  T* operator[](int i) const { return items[i]; }
  T** getList() const { return items; }

  bool contains(T* p) const { return indexOf(p) >= 0; }

  void clearList() { numItems = 0; }

  void append(T* p)
  {
    // Growth comes before the duplicate test (callers size their lists by it).
    if (numItems >= capacity)
      increaseArraySize(capacity > 0 ? capacity * 2 : 1);
    if (indexOf(p) < 0)
      items[numItems++] = p;
  }

  void append(T** array, int n)
  {
    for (int i = 0; i < n; i++)
      append(array[i]);
  }

  void append(List<T>* other)
  {
    int total = numItems + other->numItems;
    if (capacity < total)
      increaseArraySize(2 * total);
    int count = other->numItems;
    for (int i = 0; i < count; i++) {
      T* p = other->items[i];
      if (indexOf(p) < 0)
        items[numItems++] = p;
    }
  }

  // Adds p unless present.  A full list grows like append, so a caller that
  // misjudged the room never writes past the array.
  void insertItem(T* p)
  {
    if (indexOf(p) >= 0)
      return;
    if (numItems >= capacity)
      increaseArraySize(capacity > 0 ? capacity * 2 : 1);
    items[numItems++] = p;
  }

  void remove(T* p)
  {
    int i = indexOf(p);
    if (i < 0)
      return;
    items[i] = items[numItems - 1];
    items[numItems - 1] = nullptr;
    numItems--;
  }

  void replaceItem(T* oldItem, T* newItem)
  {
    int i = indexOf(oldItem);
    if (i < 0)
      return;
    if (indexOf(newItem) >= 0)
      remove(oldItem);
    else
      items[i] = newItem;
  }

  void removeSetOfItems(List<T>* other)
  {
    if (other == this) {
      // Every item occurs in the list itself; walking it while removing
      // would skip items.
      for (int k = 0; k < numItems; k++)
        items[k] = nullptr;
      numItems = 0;
      return;
    }
    int count = other->numItems;
    for (int j = 0; j < count; j++) {
      T* p = other->items[j];
      if (p == nullptr)
        continue;
      int i = indexOf(p);
      if (i < 0)
        continue;
      // Close the gap in place so the remaining items keep their order.
      for (int k = i + 1; k < numItems; k++)
        items[k - 1] = items[k];
      items[--numItems] = nullptr;
    }
  }

  void increaseArraySize(int n)
  {
    T** fresh = new T*[n]();
    int keep = numItems < n ? numItems : n;
    for (int i = 0; i < keep; i++)
      fresh[i] = items[i];
    delete[] items;
    items = fresh;
    capacity = n;
    if (numItems > n)
      numItems = n;
  }

  void printList() const
  {
    if (numItems == 0)
      std::cout << "No items in the list" << std::endl;
    for (int i = 0; i < numItems; i++)
      std::cout << "[" << i << "] " << static_cast<const void*>(items[i]) << std::endl;
  }

private:
  int indexOf(T* p) const
  {
    for (int i = 0; i < numItems; i++)
      if (items[i] == p)
        return i;
    return -1;
  }
};

#endif  // ZILVEX_BASECLASSES_LIST_H
