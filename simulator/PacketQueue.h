#ifndef ZILVEX_SIMULATOR_PACKETQUEUE_H
#define ZILVEX_SIMULATOR_PACKETQUEUE_H

class DataPacket;
class ZilvexMutex;

// A ring of packet pointers guarded by its own named mutex.  `head` ==
// `tail` means empty, or full when `wrapped` is set.
class PacketQueue {
public:
  explicit PacketQueue(int capacity);
  ~PacketQueue();

  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // False when the queue is full (the packet is not stored).
  bool Put(DataPacket* packet);
  // Null when the queue is empty.
  DataPacket* Take();
  int Size();

  DataPacket** items;
  int capacity;
  int head;
  int tail;
  bool wrapped;
  ZilvexMutex* mutex;
};

#endif  // ZILVEX_SIMULATOR_PACKETQUEUE_H
