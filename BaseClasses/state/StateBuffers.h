#ifndef ZILVEX_BASECLASSES_STATE_STATEBUFFERS_H
#define ZILVEX_BASECLASSES_STATE_STATEBUFFERS_H

// Typed copies into and out of a model's flat state buffer.  The buffer
// packs values of mixed widths, so a value may sit at any address: every
// copy goes byte by byte rather than through a typed pointer.

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class T>
inline constexpr bool isStateBufferType =
    std::is_same_v<
        T,
        bool> || std::is_same_v<T, char> || std::is_same_v<T, double> || std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, short>;

// Copies n elements from source into the buffer (nothing when n <= 0).
template <class T>
void writeArray(const T* source, void* buffer, int n)
{
  static_assert(isStateBufferType<T>, "no flat-state copy for this type");
  if (n > 0)
    std::memcpy(buffer, source, static_cast<std::size_t>(n) * sizeof(T));
}

// Copies n elements from the buffer into destination (nothing when n <= 0).
template <class T>
void readArray(T* destination, const void* buffer, int n)
{
  static_assert(isStateBufferType<T>, "no flat-state copy for this type");
  if (n > 0)
    std::memcpy(destination, buffer, static_cast<std::size_t>(n) * sizeof(T));
}

template <class T>
void readMemory2(const void* buffer, T* out)
{
  static_assert(isStateBufferType<T>, "no flat-state copy for this type");
  std::memcpy(out, buffer, sizeof(T));
}

template <class T>
void writeMemory(T value, void* buffer)
{
  static_assert(isStateBufferType<T>, "no flat-state copy for this type");
  std::memcpy(buffer, &value, sizeof(T));
}

#endif  // ZILVEX_BASECLASSES_STATE_STATEBUFFERS_H
