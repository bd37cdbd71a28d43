#ifndef ZILVEX_SIMULATOR_LEADINGNUMBER_H
#define ZILVEX_SIMULATOR_LEADINGNUMBER_H

// A decimal number at the start of a text, read like atoi: leading blanks,
// an optional sign, then digits; whatever follows the digits is ignored.
// Unlike atoi it tells a text without digits from a 0, and it has no
// undefined overflow.
struct LeadingNumber {
  bool hasDigits = false;  // false: the text holds no number at all
  bool fitsInt = false;  // the number lies in the range of an int
  long value = 0;  // the number, held at the long range when beyond it

  static LeadingNumber Read(const char* text);

  // The low 32 bits of `value`, the reading of the options that keep them.
  int LowBits() const;
};

#endif  // ZILVEX_SIMULATOR_LEADINGNUMBER_H
