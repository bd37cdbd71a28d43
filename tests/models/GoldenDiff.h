#ifndef ZILVEX_TESTS_MODELS_GOLDENDIFF_H
#define ZILVEX_TESTS_MODELS_GOLDENDIFF_H

// Where an ASCII result file first departs from its golden copy, in words a
// reader can act on.

#include <string>

// "" when the two texts are equal.  Otherwise the first line that differs
// (counted from 1); for an observation line ("<index>,<value>") also the
// variable index and the replication (counted from 0 in the whole file) and
// both values, else both lines as they stand.  A file that ends early says
// so.
std::string FirstDifference(const std::string& golden, const std::string& run);

#endif  // ZILVEX_TESTS_MODELS_GOLDENDIFF_H
