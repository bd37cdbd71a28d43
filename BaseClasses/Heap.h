/*
 * Keys sit in an array laid out as a binary tree, where position p has its children at 2p+1 and
 * 2p+2. handleAtPosition and positionOfHandle are kept inverse to each other by swapPositions, so
 * a handle can be located in constant time. Insert places the key at the end and sifts it up;
 * ChangeKey moves a key up or down from where it is. T needs default construction, copy assignment
 * and operator<.
 */
#ifndef ZILVEX_BASECLASSES_HEAP_H
#define ZILVEX_BASECLASSES_HEAP_H

// Indexed binary min-heap: every key carries a caller-chosen non-negative int
// handle, so the key of a handle can be found and changed in place.

#include <climits>

#include "BaseClasses/ZilvexAssert.h"

template <class T>
class Heap {
public:
  int capacity;
  T* keys;
  int* positionOfHandle;
  int* handleAtPosition;
  int handleCapacity;
  int size;

  // n may be 0; the first Insert then grows the arrays to one slot.
  explicit Heap(int n)
    : capacity(n), keys(new T[n]()), positionOfHandle(new int[n]), handleAtPosition(new int[n]()),
      handleCapacity(n), size(0)
  {
    for (int i = 0; i < n; i++)
      positionOfHandle[i] = -1;  // no handle uses the slot yet
  }

  ~Heap()
  {
    delete[] keys;
    delete[] positionOfHandle;
    delete[] handleAtPosition;
  }

  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  void Insert(T key, int handle)
  {
    ZILVEX_ASSERT(handle >= 0, "Heap", __LINE__);
    // keys and handleAtPosition share one capacity and double together. positionOfHandle is sized
    // by handle value instead, in the block below.
    if (size == capacity) {
      int newCapacity = capacity > 0 ? capacity * 2 : 1;
      T* newKeys = new T[newCapacity]();
      int* newHandles = new int[newCapacity]();
      for (int i = 0; i < capacity; i++) {
        newKeys[i] = keys[i];
        newHandles[i] = handleAtPosition[i];
      }
      delete[] keys;
      delete[] handleAtPosition;
      keys = newKeys;
      handleAtPosition = newHandles;
      capacity = newCapacity;
    }
    // Handles may exceed the key count. For example, with handleCapacity 4 and handle 9 the array
    // grows 4 to 8 to 16, and the new slots are set to -1.
    if (handle >= handleCapacity) {
      int newHandleCapacity = handleCapacity > 0 ? handleCapacity * 2 : 1;
      while (handle >= newHandleCapacity)
        newHandleCapacity = newHandleCapacity > INT_MAX / 2 ? handle + 1 : newHandleCapacity * 2;
      int* newPositions = new int[newHandleCapacity];
      for (int i = 0; i < handleCapacity; i++)
        newPositions[i] = positionOfHandle[i];
      for (int i = handleCapacity; i < newHandleCapacity; i++)
        newPositions[i] = -1;
      delete[] positionOfHandle;
      positionOfHandle = newPositions;
      handleCapacity = newHandleCapacity;
    }
    int p = size;
    keys[p] = key;
    positionOfHandle[handle] = p;
    handleAtPosition[p] = handle;
    size++;
    siftUp(p);
  }

  int Size() const { return size; }

  int Min() const
  {
    ZILVEX_ASSERT(size > 0, "Heap", 171);
    // Position 0 always holds a smallest key.
    return handleAtPosition[0];
  }

  T MinKey() const
  {
    ZILVEX_ASSERT(size > 0, "Heap", 171);
    return keys[0];
  }

  // A handle that is not in the heap is a programming error.
  T GetKey(int handle) const
  {
    ZILVEX_ASSERT(handle >= 0 && handle < handleCapacity && positionOfHandle[handle] >= 0, "Heap",
                  __LINE__);
    return keys[positionOfHandle[handle]];
  }

  void ChangeKey(int handle, T key)
  {
    ZILVEX_ASSERT(handle >= 0 && handle < handleCapacity && positionOfHandle[handle] >= 0, "Heap",
                  __LINE__);
    int p = positionOfHandle[handle];
    keys[p] = key;
    // If the key moved up it is already in place; otherwise it may need to sift down.
    if (siftUp(p) != p)
      return;
    int c = 2 * p + 1;
    while (c < size) {
      // The right child is taken only when its key is strictly smaller, so on ties (for example 3
      // and 3) the left child wins.
      if (c + 1 < size && keys[c + 1] < keys[c])
        c = c + 1;
      if (keys[c] < keys[p]) {
        swapPositions(p, c);
        p = c;
        c = 2 * p + 1;
      } else {
        break;
      }
    }
  }

private:
  // Returns the final position; equal keys never swap.
  int siftUp(int p)
  {
    while (p > 0) {
      int parent = (p - 1) / 2;
      if (keys[p] < keys[parent]) {
        swapPositions(p, parent);
        p = parent;
      } else {
        break;
      }
    }
    return p;
  }

  void swapPositions(int a, int b)
  {
    T k = keys[a];
    keys[a] = keys[b];
    keys[b] = k;
    int ha = handleAtPosition[a];
    int hb = handleAtPosition[b];
    positionOfHandle[ha] = b;
    positionOfHandle[hb] = a;
    handleAtPosition[a] = hb;
    handleAtPosition[b] = ha;
  }
};

#endif  // ZILVEX_BASECLASSES_HEAP_H
