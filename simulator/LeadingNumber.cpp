/*
 * Reads a leading base-10 integer with strtol and records whether any digits were read and whether
 * the value fits an int.
 */
#include "simulator/LeadingNumber.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

LeadingNumber LeadingNumber::Read(const char* text)
{
  LeadingNumber number;
  char* end = nullptr;
  // Cleared first, so that only this strtol can report ERANGE.
  errno = 0;
  number.value = std::strtol(text, &end, 10);
  number.hasDigits = end != text;
  number.fitsInt =
      number.hasDigits && errno != ERANGE && number.value >= INT_MIN && number.value <= INT_MAX;
  return number;
}

int LeadingNumber::LowBits() const
{
  // Converting to uint32_t keeps the low 32 bits: with a 64-bit long, 4294967297 gives 1.
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
}
