#ifndef ZILVEX_BASECLASSES_FASTSET_H
#define ZILVEX_BASECLASSES_FASTSET_H

// Set of ints built as an ordered tree and then frozen into a sorted array
// (NoMoreModifications), the only form that can be indexed.  The reward code
// walks the frozen array on every firing.

#include <set>

class FastSet {
public:
  bool is_vec_rep;
  void* rep;  // std::set<int>* while building, int* (or null) once frozen
  int vec_size;

  static int number1;  // sets constructed
  static int number2;  // sets frozen

  FastSet();
  ~FastSet();

  FastSet(const FastSet&) = delete;
  FastSet& operator=(const FastSet&) = delete;

  int insert(int v);
  bool find(int v) const;
  bool empty() const;
  int& operator[](int i);
  int size() const;
  void NoMoreModifications();
  void clear();

private:
  std::set<int>* tree() const { return static_cast<std::set<int>*>(rep); }
  int* vec() const { return static_cast<int*>(rep); }
};

#endif  // ZILVEX_BASECLASSES_FASTSET_H
