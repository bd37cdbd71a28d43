// Snapshots of a TALVEK model's flat state, and the model's operations that
// make, fill, apply and release them.

#include <cstdint>
#include <cstring>
#include <vector>

#include "BaseClasses/ZilvexAssert.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

const std::int32_t primes[256] = {
    2,    3,    5,    7,    11,   13,   17,   19,   23,   29,   31,   37,   41,   43,   47,   53,
    59,   61,   67,   71,   73,   79,   83,   89,   97,   101,  103,  107,  109,  113,  127,  131,
    137,  139,  149,  151,  157,  163,  167,  173,  179,  181,  191,  193,  197,  199,  211,  223,
    227,  229,  233,  239,  241,  251,  257,  263,  269,  271,  277,  281,  283,  293,  307,  311,
    313,  317,  331,  337,  347,  349,  353,  359,  367,  373,  379,  383,  389,  397,  401,  409,
    419,  421,  431,  433,  439,  443,  449,  457,  461,  463,  467,  479,  487,  491,  499,  503,
    509,  521,  523,  541,  547,  557,  563,  569,  571,  577,  587,  593,  599,  601,  607,  613,
    617,  619,  631,  641,  643,  647,  653,  659,  661,  673,  677,  683,  691,  701,  709,  719,
    727,  733,  739,  743,  751,  757,  761,  769,  773,  787,  797,  809,  811,  821,  823,  827,
    829,  839,  853,  857,  859,  863,  877,  881,  883,  887,  907,  911,  919,  929,  937,  941,
    947,  953,  967,  971,  977,  983,  991,  997,  1009, 1013, 1019, 1021, 1031, 1033, 1039, 1049,
    1051, 1061, 1063, 1069, 1087, 1091, 1093, 1097, 1103, 1109, 1117, 1123, 1129, 1151, 1153, 1163,
    1171, 1181, 1187, 1193, 1201, 1213, 1217, 1223, 1229, 1231, 1237, 1249, 1259, 1277, 1279, 1283,
    1289, 1291, 1297, 1301, 1303, 1307, 1319, 1321, 1327, 1361, 1367, 1373, 1381, 1399, 1409, 1423,
    1427, 1429, 1433, 1439, 1447, 1451, 1453, 1459, 1471, 1481, 1483, 1487, 1489, 1493, 1499, 1511,
    1523, 1531, 1543, 1549, 1553, 1559, 1567, 1571, 1579, 1583, 1597, 1601, 1607, 1609, 1613, 1619,
};

namespace {

const TALVEKModel::LocalState& asLocalState(State const& other)
{
  const auto* local = dynamic_cast<const TALVEKModel::LocalState*>(&other);
  ZILVEX_CHECK(local != nullptr, "other snapshot is a TALVEKModel::LocalState", "TALVEKModel",
               __LINE__);
  return *local;
}

// The model whose state a snapshot captures or restores; its state must fit.
BaseModelClass* fittingModel(BaseModelClass const* model, int capacity)
{
  BaseModelClass* m = const_cast<BaseModelClass*>(model);
  const int needed = m->StateSize();
  ZILVEX_CHECK(needed <= capacity, "model state fits the snapshot", "TALVEKModel", __LINE__);
  return m;
}

}  // namespace

TALVEKModel::LocalState::LocalState(TALVEKModel* model)
  : data(nullptr), size(model->StateSize()), capacity(0)
{
  if (size < 0)
    size = 0;
  capacity = size;
  data = new char[static_cast<size_t>(capacity)];
}

TALVEKModel::LocalState::~LocalState()
{
  delete[] data;
}

int TALVEKModel::LocalState::hash()
{
  if (size <= 0)
    return 0;
  // Unsigned arithmetic wraps around as the 32-bit sum must.
  std::uint32_t sum = 0;
  for (int i = 0; i < size; i++) {
    const std::int32_t byte = static_cast<signed char>(data[i]);
    sum += static_cast<std::uint32_t>(byte * primes[i % 256]);
  }
  return static_cast<int>(sum);
}

int TALVEKModel::LocalState::compare(State const& other) const
{
  const LocalState& o = asLocalState(other);
  const int common = size < o.size ? size : o.size;
  if (common > 0) {
    const int bytes = std::memcmp(data, o.data, static_cast<size_t>(common));
    if (bytes != 0)
      return bytes;
  }
  if (size == o.size)
    return 0;
  return size < o.size ? -1 : 1;
}

void TALVEKModel::LocalState::print()
{
  for (int i = 0; i < size; i++)
    std::printf("%5d", static_cast<int>(static_cast<signed char>(data[i])));
  std::printf("\n");
}

int TALVEKModel::LocalState::fwriteState(FILE* f)
{
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  const unsigned char field[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n >> 16),
                                  static_cast<unsigned char>(n >> 24)};
  if (std::fwrite(field, 1, sizeof field, f) != sizeof field)
    return 1;
  if (size <= 0)
    return 0;
  const size_t written = std::fwrite(data, 1, static_cast<size_t>(size), f);
  return written < static_cast<size_t>(size) ? 1 : 0;
}

int TALVEKModel::LocalState::freadState(FILE* f)
{
  unsigned char field[4];
  if (std::fread(field, 1, sizeof field, f) != sizeof field)
    return 1;
  const std::uint32_t raw =
      static_cast<std::uint32_t>(field[0]) | (static_cast<std::uint32_t>(field[1]) << 8)
      | (static_cast<std::uint32_t>(field[2]) << 16) | (static_cast<std::uint32_t>(field[3]) << 24);
  const std::int32_t n = static_cast<std::int32_t>(raw);
  if (n < 0 || n > capacity)
    return 1;
  // Read aside first, so that a stream cut short leaves the snapshot as it was.
  std::vector<char> bytes(static_cast<size_t>(n));
  if (n > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
    return 1;
  if (n > 0)
    std::memcpy(data, bytes.data(), bytes.size());
  size = n;
  return 0;
}

State& TALVEKModel::LocalState::operator=(State const& other)
{
  if (&other == this)
    return *this;
  const LocalState* _localS = &asLocalState(other);
  ZILVEX_ASSERT(size == _localS->size, "TALVEKModel", 1160);
  if (size > 0)
    std::memcpy(data, _localS->data, static_cast<size_t>(size));
  return *this;
}

TALVEKModel::LocalState& TALVEKModel::LocalState::operator=(const LocalState& other)
{
  operator=(static_cast<State const&>(other));
  return *this;
}

void TALVEKModel::LocalState::SetState(BaseModelClass const* model)
{
  fittingModel(model, capacity)->SetState(data);
}

void TALVEKModel::LocalState::GetState(BaseModelClass const* model)
{
  fittingModel(model, capacity)->CurrentState(data);
}

void* TALVEKModel::LocalState::GetStatePtr()
{
  return data;
}

// ---------------------------------------------------------------- the model's side

bool TALVEKModel::HasLocalState()
{
  return StateSize() > 0;
}

void TALVEKModel::GetLocalState(State* s)
{
  s->GetState(this);
}

void TALVEKModel::SetLocalState(State const* s)
{
  // Restoring the model from a snapshot does not change the snapshot.
  const_cast<State*>(s)->SetState(this);
}

void TALVEKModel::ConstructLocalState(State*& s)
{
  s = new LocalState(this);
}

void TALVEKModel::DestructLocalState(State* s)
{
  delete s;
}
