/*
 * Each call asserts which form the set is in. insert, find and empty need the tree form; indexing
 * and size need the frozen array form. NoMoreModifications is the only step from one form to the
 * other, and it cannot be undone.
 */
#include "BaseClasses/FastSet.h"

#include "BaseClasses/ZilvexAssert.h"

int FastSet::number1 = 0;
int FastSet::number2 = 0;

FastSet::FastSet() : is_vec_rep(false), rep(new std::set<int>()), vec_size(0)
{
  number1++;
}

FastSet::~FastSet()
{
  if (is_vec_rep)
    delete[] vec();
  else
    delete tree();
}

int FastSet::insert(int v)
{
  ZILVEX_ASSERT(!is_vec_rep, "FastSet", 49);
  // Returns 1 when v was new and 0 when it was already present.
  return tree()->insert(v).second ? 1 : 0;
}

bool FastSet::find(int v) const
{
  ZILVEX_ASSERT(!is_vec_rep, "FastSet", 55);
  return tree()->count(v) != 0;
}

bool FastSet::empty() const
{
  ZILVEX_ASSERT(!is_vec_rep, "FastSet", 60);
  return tree()->empty();
}

int& FastSet::operator[](int i)
{
  ZILVEX_ASSERT(is_vec_rep, "FastSet", 65);
  return vec()[i];
}

int FastSet::size() const
{
  ZILVEX_ASSERT(is_vec_rep, "FastSet", 70);
  return vec_size;
}

void FastSet::NoMoreModifications()
{
  ZILVEX_ASSERT(!is_vec_rep, "FastSet", 75);
  std::set<int>* t = tree();
  int count = static_cast<int>(t->size());
  int* array = nullptr;
  if (count > 0) {
    array = new int[count];
    int k = 0;
    // std::set iterates in ascending order, so the array comes out sorted.
    for (int v : *t)
      array[k++] = v;
  }
  delete t;
  // An empty tree leaves rep null and vec_size 0, which indexing must never read.
  rep = array;
  vec_size = count;
  is_vec_rep = true;
  number2++;
}

void FastSet::clear()
{
  // A frozen set stays frozen when cleared, so it cannot accept inserts afterwards.
  if (is_vec_rep) {
    delete[] vec();
    rep = nullptr;
    vec_size = 0;
  } else {
    tree()->clear();
  }
}
