#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADNODE_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADNODE_H

// One explored outcome of one attack step, taken from its parent's state:
// the outcome's values, the path values accumulated from the root, a copy of
// the model state after the outcome, and the best plan found below it.
//
// A first decision of a real model records millions of these, so a node is
// kept small: its children hang on an intrusive sibling chain (ordered by
// attack-step index, equal indices in insertion order, as an ordered
// multimap would keep them), and its state copy is allocated only when
// something reads or writes it.

#include <cstddef>
#include <iterator>
#include <string>

class Step;
class TALVEKModel;

class StateLookAheadNode {
public:
  // The state bytes of a node: StateSize() zero bytes until first use.
  class StateBytes {
  public:
    StateBytes() = default;
    explicit StateBytes(int n) : bytes(nullptr), count(n > 0 ? n : 0) {}
    ~StateBytes() { delete[] bytes; }
    StateBytes(const StateBytes&) = delete;
    StateBytes& operator=(const StateBytes&) = delete;

    int size() const { return count; }
    bool allocated() const { return bytes != nullptr; }
    // First byte of the copy; allocates it zero-filled on first use.
    unsigned char* data();
    // Byte-for-byte equality with `other` (size() bytes), without allocating.
    bool equals(const unsigned char* other) const;

  private:
    unsigned char* bytes = nullptr;
    int count = 0;
  };

  // The children of a node in key order (attack-step index); iterating
  // yields the child nodes, whose `stepIndex` is their key.
  class Children {
  public:
    class iterator {
    public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = StateLookAheadNode*;
      using difference_type = std::ptrdiff_t;
      using pointer = StateLookAheadNode* const*;
      using reference = StateLookAheadNode* const&;

      iterator() : node(nullptr) {}
      explicit iterator(StateLookAheadNode* n) : node(n) {}
      reference operator*() const { return node; }
      iterator& operator++()
      {
        node = node->nextSibling;
        return *this;
      }
      iterator operator++(int)
      {
        iterator before = *this;
        node = node->nextSibling;
        return before;
      }
      bool operator==(const iterator& o) const { return node == o.node; }
      bool operator!=(const iterator& o) const { return node != o.node; }

    private:
      StateLookAheadNode* node;
    };

    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(nullptr); }
    bool empty() const { return first == nullptr; }
    int size() const;
    int count(int key) const;
    // First child with this key, or null.
    StateLookAheadNode* find(int key) const;
    // Places `child` after every child whose key is not greater than its own.
    void insert(StateLookAheadNode* child);
    // Unlinks `child` (by identity) without deleting it; false when absent.
    bool erase(StateLookAheadNode* child);
    // Deletes every child with its subtree.
    void clear();

  private:
    StateLookAheadNode* first = nullptr;
    StateLookAheadNode* last = nullptr;
  };

  Step* bestStep;
  double expectedCost;
  double expectedDetection;
  double expectedPayoff;
  double pathCost;
  double pathDetection;
  double searchCost;
  double searchDetection;
  double searchPayoff;
  double attractiveness;
  StateLookAheadNode* root;
  StateLookAheadNode* parent;
  Children children;
  StateLookAheadNode* nextSibling;  // link in the parent's children
  StateBytes state;
  int stepIndex;
  int outcomeIndex;
  double probability;
  double detection;
  double cost;
  double payoff;
  TALVEKModel* model;

  // Without a parent the node becomes the root: rootRef is set to it.
  StateLookAheadNode(StateLookAheadNode*& rootRef, StateLookAheadNode* parent, int stepIndex,
                     int outcomeIndex, double probability, double detection, double cost,
                     double payoff, TALVEKModel* model);
  ~StateLookAheadNode();

  StateLookAheadNode(const StateLookAheadNode&) = delete;
  StateLookAheadNode& operator=(const StateLookAheadNode&) = delete;

  // Nodes come from a pool of released nodes: a search records thousands
  // of candidates and the next search releases them all, so recording
  // allocates only while the pool is empty.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  StateLookAheadNode* addChild(int stepIndex, int outcomeIndex, double probability,
                               double detection, double cost, double payoff);

  // Name of the node's outcome (outcome index other than 0) or of its attack
  // step (outcome index 0); "" when there is none.
  const char* getName() const;

  // Probability that the path from below the root down to this node goes
  // undetected.
  double computePathEscapeDetection() const;

  // The node's name, or null when it has none.
  const char* findName() const;

private:
  // Common creation; stateBytes is the model's StateSize().
  StateLookAheadNode(StateLookAheadNode* rootNode, StateLookAheadNode* parent, int stepIndex,
                     int outcomeIndex, double probability, double detection, double cost,
                     double payoff, TALVEKModel* model, int stateBytes);
  void computePathValues();

  friend std::string to_string(int level, StateLookAheadNode const& node);
  friend class StateLookAheadTree;
};

// "+", "--" per level below the first, then "name:attractiveness\n" when the
// node has a name, then every child one level deeper.
std::string to_string(int level, StateLookAheadNode const& node);

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADNODE_H
