#ifndef ZILVEX_DATAPACKET_H
#define ZILVEX_DATAPACKET_H

// One report's observations: row k (values[k*stride .. k*stride+stride-1])
// holds reward variable k's observations in batch order; counts[k] of them
// are meaningful.  A recycled packet keeps its old contents until refilled.
class DataPacket {
public:
  DataPacket(int clientID, int experiment, int numPVs, int stride);
  ~DataPacket();

  DataPacket(const DataPacket&) = delete;
  DataPacket& operator=(const DataPacket&) = delete;

  double& Value(int k, int obs) { return values[static_cast<long long>(k) * stride + obs]; }

  int clientID;
  int experiment;
  int numPVs;
  int stride;
  int* counts;
  double* values;
};

#endif
