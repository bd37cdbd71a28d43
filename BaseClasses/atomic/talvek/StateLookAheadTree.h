#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADTREE_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADTREE_H

// A tree of explored model states: the node standing for the model's current
// state, the recorded best next step and, for the bounded decision, the
// lowest and highest path attractiveness found below each first attack step.

#include <map>
#include <string>

#include "BaseClasses/atomic/talvek/StateLookAheadNode.h"

class Step;
class TALVEKModel;

class StateLookAheadTree {
public:
  StateLookAheadNode* root;  // owned with its whole subtree
  StateLookAheadNode* current;
  Step* bestNext;
  std::map<int, double> lowerBounds;
  std::map<int, double> upperBounds;

  StateLookAheadTree();
  ~StateLookAheadTree();

  StateLookAheadTree(const StateLookAheadTree&) = delete;
  StateLookAheadTree& operator=(const StateLookAheadTree&) = delete;

  // Drops the tree; with a model, starts over from a placeholder root (which
  // still counts as empty).  The bounds are kept.
  void reset(TALVEKModel* model);
  bool isEmpty() const;
  // The current node's state bytes; null without a current node.
  unsigned char* getState();
  Step* bestNextStep() const;
  void bestNextStep(Step* s);
  bool hasChildren() const;
  StateLookAheadNode::Children& getChildren();
  StateLookAheadNode* appendTo(StateLookAheadNode* parent, int stepIndex, int outcomeIndex,
                               double probability, double detection, double cost, double payoff,
                               TALVEKModel* model);
  // Keeps `node` with its subtree as the new root and current node and
  // deletes everything else.
  void makeRoot(StateLookAheadNode* node);
  // Moves the root down to the current node's first child whose state is the
  // model's state, or starts over from a placeholder root holding it.
  void updateCurrentState(TALVEKModel* model);
  void clearAttractivenessFactors();

private:
  void deleteNodes();
  static bool isPlaceholder(const StateLookAheadNode* node);
};

std::string to_string(StateLookAheadTree const& tree);

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_STATELOOKAHEADTREE_H
