#ifndef ZILVEX_SIMULATOR_DATAPACKET_H
#define ZILVEX_SIMULATOR_DATAPACKET_H

// One report's observations: row k holds reward variable k's observations
// in batch order, at most `stride` (the report size) of them; counts[k] of
// them are meaningful.  The rows take room only as observations arrive
// (row k is values[k*capacity .. k*capacity+capacity-1]), so a large report
// size costs nothing until that many batches are held.  A recycled packet
// keeps its old contents until refilled.
class DataPacket {
public:
  DataPacket(int clientID, int experiment, int numPVs, int stride);
  ~DataPacket();

  DataPacket(const DataPacket&) = delete;
  DataPacket& operator=(const DataPacket&) = delete;

  // Observation `obs` (below `stride`) of row k; the rows grow to hold it.
  double& Value(int k, int obs)
  {
    if (obs >= capacity) {
      Grow(obs + 1);
    }
    return values[static_cast<long long>(k) * capacity + obs];
  }

  int clientID;
  int experiment;
  int numPVs;
  int stride;
  int capacity;  // observations each row has room for, at most stride
  int* counts;
  double* values;

private:
  // Room for at least `needed` observations a row, kept in place and the
  // new room zeroed.
  void Grow(int needed);
};

#endif  // ZILVEX_SIMULATOR_DATAPACKET_H
