#ifndef ZILVEX_MODELS_FIREWALL_INPLACEARRAY_H
#define ZILVEX_MODELS_FIREWALL_INPLACEARRAY_H

// A fixed-capacity array of objects built in place, in index order, each
// from its own arguments, and destroyed in reverse order.  The model holds
// its actions and groups by value in these: their construction order fixes
// the action identifiers, and they never move (the framework keeps pointers
// to them).  If building element k throws, elements 0..k-1 are destroyed
// again, last first, and the exception propagates.

#include <cstddef>
#include <new>

template <class T, std::size_t N>
class InPlaceArray {
public:
  // make(void* where, std::size_t index) builds element index at where.
  template <class Make>
  InPlaceArray(std::size_t n, Make make)
  {
    try {
      while (count_ < n && count_ < N) {
        make(static_cast<void*>(storage_ + count_ * sizeof(T)), count_);
        ++count_;
      }
    } catch (...) {
      clear();
      throw;
    }
  }

  ~InPlaceArray() { clear(); }

  InPlaceArray(const InPlaceArray&) = delete;
  InPlaceArray& operator=(const InPlaceArray&) = delete;

  T& operator[](std::size_t i)
  {
    return *std::launder(reinterpret_cast<T*>(storage_ + i * sizeof(T)));
  }
  std::size_t size() const { return count_; }

private:
  void clear()
  {
    while (count_ > 0) {
      --count_;
      (*this)[count_].~T();
    }
  }

  alignas(T) unsigned char storage_[N * sizeof(T)];
  std::size_t count_ = 0;
};

#endif  // ZILVEX_MODELS_FIREWALL_INPLACEARRAY_H
