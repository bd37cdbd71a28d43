#include "simulator/DataPacket.h"

#include <cstdint>
#include <cstddef>
#include <new>

#include "BaseClasses/ErrorReporters.h"

DataPacket::DataPacket(int client, int exp, int pvs, int rowLength)
    : clientID(client), experiment(exp), numPVs(pvs), stride(rowLength), counts(nullptr),
      values(nullptr)
{
  // The size is computed in 64 bits: a product that overflows an int must
  // not turn into a small or negative allocation.
  const long long valueCount = static_cast<long long>(numPVs) * static_cast<long long>(stride);
  if (numPVs < 0 || stride < 0 || valueCount < 0 ||
      static_cast<unsigned long long>(valueCount) > SIZE_MAX / sizeof(double)) {
    MemoryAllocationError();
  }
  try {
    counts = new int[static_cast<size_t>(numPVs)]();
    values = new double[static_cast<size_t>(valueCount)]();
  } catch (const std::bad_alloc&) {
    MemoryAllocationError();
  }
}

DataPacket::~DataPacket()
{
  delete[] counts;
  delete[] values;
}
