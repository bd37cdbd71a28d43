#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_VALUECELLMAP_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_VALUECELLMAP_H

// How a TALVEK model's state walks reach its state variables: the flat state
// is the concatenation, in list order, of each variable's value bytes.
//
// A plain state variable (one whose state operations are exactly a copy of
// its value cell: a SharableSV, a TALVEK state variable or one of its kinds)
// is reached by the address of its value pointer, which sharing keeps
// current; any other through its virtual operations.  The map is made again
// whenever the list no longer matches it or a value cell may have moved or
// been freed (BaseStateVariableClass::cellChanges), so a variable replaced
// by another, even at the same address, is walked as what it is.
//
// Three walks, the fastest the list allows:
// - Block: every variable plain and owning its cell alone, the cells moved
//   into one block laid out as the state; one copy per run of values.
// - ByKind: every variable plain; per value type, one pass over the value
//   pointers and their offsets in the state.
// - ByRun: some variable is not plain; runs of one kind in list order.

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "BaseClasses/BaseStateVariableClass.h"

class ValueCellMap {
public:
  enum class Walk { Block, ByKind, ByRun };

  // Walks `list`, which its owner may change between walks; the map only
  // reads it.
  explicit ValueCellMap(const std::vector<BaseStateVariableClass*>& list);
  ValueCellMap(const ValueCellMap&) = delete;
  ValueCellMap& operator=(const ValueCellMap&) = delete;

  // Maps the list as it is now and, the first time every variable in it is
  // plain and owns its cell alone, moves the cells into the block.  A move
  // rewrites every pointer registered with the variable, so this is done
  // when the owner sets its list, before pointers are handed out; the walks
  // never move a cell.  A list with a null entry is not mapped: it cannot
  // be walked (a walk throws std::bad_typeid).
  void layOut();

  int stateSize()
  {
    ensure();
    return otherCells ? sizeWithOthers() : plainBytes;
  }
  // Copies the values out of the cells into `state`.  Inline, with the
  // block's copies, since the look-ahead walks the state at every node.
  void copyOut(unsigned char* state)
  {
    ensure();
    if (!cellsInBlock) {
      copyOutOfCells(state);
      return;
    }
    const unsigned char* cells = reinterpret_cast<const unsigned char*>(block.get());
    for (const BlockCopy& c : blockCopies)
      std::memcpy(state + c.stateOffset, cells + c.blockOffset, static_cast<size_t>(c.bytes));
  }
  // Copies the values from `state` into the cells, in list order, so that
  // of two variables that share a cell the later one's value stays.
  void copyIn(unsigned char* state)
  {
    ensure();
    if (!cellsInBlock) {
      copyIntoCells(state);
      return;
    }
    unsigned char* cells = reinterpret_cast<unsigned char*>(block.get());
    for (const BlockCopy& c : blockCopies)
      std::memcpy(cells + c.blockOffset, state + c.stateOffset, static_cast<size_t>(c.bytes));
  }
  // The walk that the list calls for now.
  Walk walk();

  // While a search runs the walks skip checking that the map still matches
  // the list: the search restores the whole state after every outcome it
  // tries, and nothing can share, free or replace a state variable
  // meanwhile.  The check is made once, on entry.
  class Scope {
  public:
    explicit Scope(ValueCellMap& m) : map(m), wasActive(m.active)
    {
      map.ensure();
      map.active = true;
    }
    ~Scope() { map.active = wasActive; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    ValueCellMap& map;
    bool wasActive;
  };

private:
  enum class CellKind : unsigned char { Other, Bool, Char, Short, Float };
  // A run of consecutive state variables of one kind, in list order.
  struct CellRun {
    CellKind kind;
    int first;
    int count;
  };
  // Per value type: the value pointers and the byte offsets of the values
  // in the state, in list order.
  struct KindCells {
    std::vector<void*> pointers;
    std::vector<int> offsets;
  };
  // One run of adjacent values, copied in one piece between the block and
  // the state.
  struct BlockCopy {
    int stateOffset;
    int blockOffset;
    int bytes;
  };

  const std::vector<BaseStateVariableClass*>& list;
  std::vector<BaseStateVariableClass*> mapped;  // the list the map was made for
  std::vector<void*> valuePointers;  // per state variable: its T**, null for Other
  std::vector<CellRun> cellRuns;
  KindCells shortCells, floatCells, charCells, boolCells;
  int plainBytes;  // bytes of the plain state variables
  bool otherCells;  // some state variable is not plain
  // The block lives as long as the map, since registered pointers may still
  // reach into it after a later remap.
  std::unique_ptr<std::max_align_t[]> block;
  int blockBytes;
  std::vector<BlockCopy> blockCopies;  // the runs, in state order
  bool cellsInBlock;  // every cell of the map is at its place in the block
  unsigned long mappedChanges;  // BaseStateVariableClass::cellChanges when mapped
  bool stale;  // no map of the list yet
  bool active;  // a Scope is open: the map is known to match

  // The kind of a state variable by its exact type.
  static CellKind kindOf(const BaseStateVariableClass& sv);
  // Calls f(T()) with T the value type of a kind other than Other.
  template <class F>
  static decltype(auto) withValueType(CellKind kind, F&& f);
  int sizeWithOthers();
  void map(bool moveIntoBlock);
  void placeCellsInBlock(bool moveIntoBlock);
  bool matches() const;
  // Inline: every walk of a search passes here.
  void ensure()
  {
    if (!active && (mappedChanges != BaseStateVariableClass::cellChanges || !matches()))
      map(false);
  }
  // The walks by kind and by run, out of the cells and into them.
  void copyOutOfCells(unsigned char* state);
  void copyIntoCells(unsigned char* state);
  template <class Direction>
  void walkCells(unsigned char* state);
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_VALUECELLMAP_H
