#include "BaseClasses/atomic/talvek/ValueCellMap.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Knowledge.h"
#include "BaseClasses/atomic/talvek/Skill.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"
#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"
#include "BaseClasses/state/SharableSV.h"

namespace {

// A plain state variable as what it is: a value cell of type T.
template <class T>
SharableSV<T>* plainSV(BaseStateVariableClass* sv)
{
  return static_cast<SharableSV<T>*>(sv);
}

template <class T>
bool isPlainValue(const std::type_info& t)
{
  return t == typeid(SharableSV<T>) || t == typeid(TALVEKStateVariable<T>)
         || t == typeid(SystemSV<T>);
}

}  // namespace

ValueCellMap::CellKind ValueCellMap::kindOf(const BaseStateVariableClass& sv)
{
  const std::type_info& t = typeid(sv);
  if (t == typeid(Access) || t == typeid(Knowledge) || t == typeid(Skill) || t == typeid(Goal)
      || t == typeid(StepChosen) || t == typeid(StepWeight) || t == typeid(BeginAdversaryDecision)
      || isPlainValue<short>(t))
    return CellKind::Short;
  if (isPlainValue<float>(t))
    return CellKind::Float;
  if (isPlainValue<char>(t))
    return CellKind::Char;
  if (isPlainValue<bool>(t))
    return CellKind::Bool;
  return CellKind::Other;
}

template <class F>
decltype(auto) ValueCellMap::withValueType(CellKind kind, F&& f)
{
  if (kind == CellKind::Short)
    return f(short());
  if (kind == CellKind::Float)
    return f(float());
  if (kind == CellKind::Char)
    return f(char());
  return f(bool());
}

ValueCellMap::ValueCellMap(const std::vector<BaseStateVariableClass*>& l)
  : list(l), plainBytes(0), otherCells(false), blockBytes(0), cellsInBlock(false), mappedChanges(0),
    stale(true), active(false)
{
}

void ValueCellMap::layOut()
{
  if (std::find(list.begin(), list.end(), nullptr) != list.end()) {
    stale = true;
    return;
  }
  map(true);
}

int ValueCellMap::sizeWithOthers()
{
  int size = plainBytes;
  for (const CellRun& run : cellRuns)
    if (run.kind == CellKind::Other)
      for (int i = run.first; i < run.first + run.count; i++)
        size += mapped[static_cast<size_t>(i)]->StateSize();
  return size;
}

ValueCellMap::Walk ValueCellMap::walk()
{
  ensure();
  return cellsInBlock ? Walk::Block : otherCells ? Walk::ByRun : Walk::ByKind;
}

namespace {

// The two directions of a state walk: out of the value cells into the state
// bytes (copyOut), or from the state bytes back into the cells (copyIn).
struct OutOfCells {
  static void copy(void* cell, unsigned char* state, size_t n) { std::memcpy(state, cell, n); }
  static void other(BaseStateVariableClass* sv, unsigned char* state) { sv->CurrentState(state); }
};

struct IntoCells {
  static void copy(void* cell, unsigned char* state, size_t n) { std::memcpy(cell, state, n); }
  static void other(BaseStateVariableClass* sv, unsigned char* state) { sv->SetState(state); }
};

// Copies the values of one kind between the cells and the state at their offsets.
template <class Direction, class T>
void gather(const std::vector<void*>& pointers, const std::vector<int>& offsets,
            unsigned char* state)
{
  const size_t n = pointers.size();
  for (size_t i = 0; i < n; i++)
    Direction::copy(*static_cast<T* const*>(pointers[i]), state + offsets[i], sizeof(T));
}

// Copies `count` values of type T between the cells and the state from `at` on.
template <class Direction, class T>
unsigned char* copyRun(void* const* pointers, int count, unsigned char* at)
{
  for (int i = 0; i < count; i++, at += sizeof(T))
    Direction::copy(*static_cast<T* const*>(pointers[i]), at, sizeof(T));
  return at;
}

}  // namespace

template <class Direction>
void ValueCellMap::walkCells(unsigned char* at)
{
  if (!otherCells) {
    gather<Direction, short>(shortCells.pointers, shortCells.offsets, at);
    gather<Direction, float>(floatCells.pointers, floatCells.offsets, at);
    gather<Direction, char>(charCells.pointers, charCells.offsets, at);
    gather<Direction, bool>(boolCells.pointers, boolCells.offsets, at);
    return;
  }
  void* const* pointers = valuePointers.data();
  for (const CellRun& run : cellRuns) {
    if (run.kind == CellKind::Other) {
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = mapped[static_cast<size_t>(i)];
        Direction::other(sv, at);
        at += sv->StateSize();
      }
      continue;
    }
    void* const* p = pointers + run.first;
    at = withValueType(run.kind, [&](auto value) {
      return copyRun<Direction, decltype(value)>(p, run.count, at);
    });
  }
}

void ValueCellMap::copyOutOfCells(unsigned char* state)
{
  walkCells<OutOfCells>(state);
}

void ValueCellMap::copyIntoCells(unsigned char* state)
{
  walkCells<IntoCells>(state);
}

void ValueCellMap::map(bool moveIntoBlock)
{
  mapped = list;
  valuePointers.clear();
  cellRuns.clear();
  for (KindCells* k : {&shortCells, &floatCells, &charCells, &boolCells}) {
    k->pointers.clear();
    k->offsets.clear();
  }
  plainBytes = 0;
  otherCells = false;
  for (BaseStateVariableClass* sv : mapped) {
    const CellKind kind = kindOf(*sv);
    void* pointer = nullptr;
    const int offset = plainBytes;
    if (kind == CellKind::Other) {
      otherCells = true;
    } else {
      pointer = withValueType(
          kind, [sv](auto value) -> void* { return &plainSV<decltype(value)>(sv)->sharedValue; });
      plainBytes += withValueType(kind, [](auto value) { return static_cast<int>(sizeof(value)); });
    }
    KindCells* cells = kind == CellKind::Short   ? &shortCells
                       : kind == CellKind::Float ? &floatCells
                       : kind == CellKind::Char  ? &charCells
                       : kind == CellKind::Bool  ? &boolCells
                                                 : nullptr;
    if (cells != nullptr) {
      cells->pointers.push_back(pointer);
      cells->offsets.push_back(offset);
    }
    const int index = static_cast<int>(valuePointers.size());
    valuePointers.push_back(pointer);
    if (!cellRuns.empty() && cellRuns.back().kind == kind)
      cellRuns.back().count++;
    else
      cellRuns.push_back({kind, index, 1});
  }
  placeCellsInBlock(moveIntoBlock);
  // After the moves, which count as changes themselves.
  mappedChanges = BaseStateVariableClass::cellChanges;
  stale = false;
}

void ValueCellMap::placeCellsInBlock(bool moveIntoBlock)
{
  cellsInBlock = false;
  blockCopies.clear();
  if (otherCells || plainBytes <= 0)
    return;
  // Calls f(sv, offset in the state) for every state variable, in state
  // order, with sv typed by its value; stops at the first false.
  auto everyCell = [this](auto f) {
    int offset = 0;
    for (const CellRun& run : cellRuns) {
      if (run.kind == CellKind::Other)
        return false;
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = mapped[static_cast<size_t>(i)];
        const bool ok = withValueType(run.kind, [&](auto value) {
          using T = decltype(value);
          const bool taken = f(plainSV<T>(sv), offset);
          offset += static_cast<int>(sizeof(T));
          return taken;
        });
        if (!ok)
          return false;
      }
    }
    return true;
  };
  // The block holds the values in state order, each aligned for its type:
  // a value that would sit misaligned is shifted on, which starts a new
  // run of bytes that the state walks copy in one piece.
  std::vector<int> blockOffsets;
  blockOffsets.reserve(mapped.size());
  int shift = 0;
  everyCell([&](auto* sv, int offset) {
    using T = std::remove_reference_t<decltype(*sv->sharedValue)>;
    const int size = static_cast<int>(sizeof(T));
    const int align = static_cast<int>(alignof(T));
    while ((offset + shift) % align != 0)
      shift++;
    const int at = offset + shift;
    if (!blockCopies.empty() && blockCopies.back().blockOffset + blockCopies.back().bytes == at)
      blockCopies.back().bytes += size;
    else
      blockCopies.push_back({offset, at, size});
    blockOffsets.push_back(at);
    return true;
  });
  const int bytes = plainBytes + shift;
  size_t next = 0;
  unsigned char* cells = reinterpret_cast<unsigned char*>(block.get());
  if (!block) {
    if (!moveIntoBlock || !everyCell([](auto* sv, int) { return sv->hasLoneCell(); })) {
      blockCopies.clear();
      return;
    }
    const size_t slots =
        (static_cast<size_t>(bytes) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    block = std::make_unique<std::max_align_t[]>(slots);
    blockBytes = bytes;
    cells = reinterpret_cast<unsigned char*>(block.get());
    everyCell([&](auto* sv, int) {
      using T = std::remove_reference_t<decltype(*sv->sharedValue)>;
      sv->moveCell(reinterpret_cast<T*>(cells + blockOffsets[next++]));
      return true;
    });
  }
  // A later remap (another list, or cells moved by sharing) keeps the block
  // only while every cell is still where it was placed.
  next = 0;
  cellsInBlock = blockBytes == bytes && everyCell([&](auto* sv, int) {
                   return sv->hasLoneCell()
                          && static_cast<void*>(sv->sharedValue)
                                 == static_cast<void*>(cells + blockOffsets[next++]);
                 });
  if (!cellsInBlock)
    blockCopies.clear();
}

bool ValueCellMap::matches() const
{
  return !stale && mapped.size() == list.size()
         && (mapped.empty()
             || std::memcmp(mapped.data(), list.data(),
                            mapped.size() * sizeof(BaseStateVariableClass*))
                    == 0);
}
