/*
 * A fixed ring of packet pointers: Put writes at tail and Take reads at head, each under the
 * queue's own mutex, and wrapped is set when tail passes the end and cleared when head does.
 */
#include "simulator/PacketQueue.h"

#include "simulator/net/ZilvexMutex.h"

PacketQueue::PacketQueue(int n)
  : items(new DataPacket*[n > 0 ? n : 1]()), capacity(n > 0 ? n : 1), head(0), tail(0),
    wrapped(false), mutex(new ZilvexMutex())
{
}

PacketQueue::~PacketQueue()
{
  delete mutex;
  delete[] items;
}

bool PacketQueue::Put(DataPacket* packet)
{
  mutex->Get();
  bool stored = false;
  if (!(head == tail && wrapped)) {
    items[tail] = packet;
    if (++tail == capacity) {
      tail = 0;
      wrapped = true;
    }
    stored = true;
  }
  mutex->Release();
  return stored;
}

DataPacket* PacketQueue::Take()
{
  mutex->Get();
  DataPacket* packet = nullptr;
  if (!(head == tail && !wrapped)) {
    packet = items[head];
    if (++head == capacity) {
      head = 0;
      wrapped = false;
    }
  }
  mutex->Release();
  return packet;
}

int PacketQueue::Size()
{
  mutex->Get();
  // Example: capacity 4, head 3, tail 1, wrapped gives 1 - 3 + 4 = 2.
  int size = (tail < head || wrapped) ? tail - head + capacity : tail - head;
  mutex->Release();
  return size;
}
