#include "simulator/DataPacket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "BaseClasses/ErrorReporters.h"

namespace {

// The first room a row gets: small reports need no second step.
constexpr int FirstRowRoom = 16;

}  // namespace

DataPacket::DataPacket(int client, int exp, int pvs, int rowLength)
  : clientID(client), experiment(exp), numPVs(pvs), stride(rowLength), capacity(0), counts(nullptr),
    values(nullptr)
{
  // The full size is computed in 64 bits: a product that overflows an int
  // must not turn into a small or negative allocation later.
  const long long valueCount = static_cast<long long>(numPVs) * static_cast<long long>(stride);
  if (numPVs < 0 || stride < 0 || valueCount < 0
      || static_cast<unsigned long long>(valueCount) > SIZE_MAX / sizeof(double)) {
    MemoryAllocationError();
  }
  try {
    counts = new int[static_cast<size_t>(numPVs)]();
  } catch (const std::bad_alloc&) {
    MemoryAllocationError();
  }
}

DataPacket::~DataPacket()
{
  delete[] counts;
  delete[] values;
}

void DataPacket::Grow(int needed)
{
  // Doubling keeps the copying to a constant share of the observations.
  const long long doubled = 2LL * capacity;
  int room = static_cast<int>(
      std::min<long long>(stride, std::max<long long>({needed, doubled, FirstRowRoom})));
  room = std::max(room, needed);
  double* grown = nullptr;
  try {
    grown = new double[static_cast<size_t>(numPVs) * static_cast<size_t>(room)]();
  } catch (const std::bad_alloc&) {
    MemoryAllocationError();
  }
  for (int k = 0; k < numPVs; ++k) {
    std::copy(values + static_cast<size_t>(k) * capacity,
              values + static_cast<size_t>(k) * capacity + capacity,
              grown + static_cast<size_t>(k) * room);
  }
  delete[] values;
  values = grown;
  capacity = room;
}
