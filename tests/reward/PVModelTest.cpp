// The reward model: node list, set-up bookkeeping and the simulator hooks.

#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

#include "RewardFixtures.h"

using namespace fixture;

namespace {

// Exercises the reward model built over the fixture models: a factory lambda is called for each
// variable index and time index and returns a node, or nullptr where no variable exists. The tests
// check how variables expand into nodes, how the node array grows, how construction links each
// node to the actions and workers that change it, and how Accumulate, FireAction, EndAccumulate,
// PVReset and SteadyState move node state and sums through a batch.
// PerformanceVariableNode::the_id and BaseModelClass::LastActionTime are static and shared across
// tests, so tests set or check them explicitly. The small helpers only shorten access to the
// fixtures' action, group and worker tables.
std::vector<double> evenTimes(int n)
{
  std::vector<double> t;
  for (int i = 0; i < n; i++)
    t.push_back(2.0 * i);
  return t;
}

// One reward variable "GoalAchieved" on the goal of every "Cell" at 0, 2, ..., 24.
RewardModel* goalModel(BaseModelClass* top, bool expand = true)
{
  // The factory yields a node only for variable 0, so with one variable index tried the model has
  // 13 nodes when expanded and one otherwise.
  return new RewardModel(
      top,
      [](int pv, int t) -> PerformanceVariableNode* {
        return pv == 0 ? new Node(goalSpec(evenTimes(13), t)) : nullptr;
      },
      1, expand);
}

BaseActionClass* cellAction(Cell* cell, int i)
{
  // The tests use Cell's action 0 as the one that changes the goal, action 1 as one that does not,
  // and group 2 as one whose firing returns nullptr.
  return cell->acts[static_cast<std::size_t>(i)];
}
BaseGroupClass* cellGroup(Cell* cell, int i)
{
  return cell->grps[static_cast<std::size_t>(i)];
}
Worker* firstWorker(PerformanceVariableNode* node)
{
  return static_cast<Worker*>(node->workers[0]);
}

}  // namespace

TEST(PVModel, CreatePVListExpandsAVariableIntoOneNodePerTimePoint)
{
  for (bool expand : {true, false}) {
    // Starting from a nonzero id shows that building the model renumbers its nodes from 0.
    PerformanceVariableNode::the_id = 57;  // left over from earlier models
    RewardModel* rm = goalModel(new Cell(), expand);
    ASSERT_EQ(rm->numNodes, expand ? 13 : 1);
    for (int i = 0; i < rm->numNodes; i++) {
      EXPECT_EQ(rm->nodes[i]->start, 2.0 * i);
      EXPECT_EQ(rm->nodes[i]->id, i) << "ids restart so they index the actions' tables";
    }
    EXPECT_EQ(rm->largestStop, expand ? 24.0 : 0.0);
    delete rm;
  }
}

TEST(PVModel, NodeArrayGrowsWhenAVariableWouldFillIt)
{
  auto factory = [](int pv, int t) -> PerformanceVariableNode* {
    NodeSpec s;
    s.name = "PV" + std::to_string(pv);
    s.starts = s.stops = evenTimes(13);
    s.timeIndex = t;
    return pv == 3 && t == 0 ? nullptr : new Node(s);  // pv 3 is not a variable
  };
  RewardModel seven(new Cell(), factory, 8, true, false);
  // Seven variables (indices 0 to 7, minus 3) of 13 nodes each make 91, which still fits in 100
  // slots.
  EXPECT_EQ(seven.nodeCapacity, 100);
  EXPECT_EQ(seven.numNodes, 91);

  RewardModel eight(new Cell(), factory, 9, true, false);
  // With a ninth index the eighth variable needs 91 + 13 = 104 slots, which is at least 100, so
  // the array is enlarged to 226.
  EXPECT_EQ(eight.nodeCapacity, 226) << "91 used at the 8th variable, and 91 + 13 >= 100";
  ASSERT_EQ(eight.numNodes, 104);
  for (int i = 0; i < 104; i++) {
    // Maps a node back to its variable index, skipping index 3: node 50 is in group 50 / 13 = 3,
    // which is variable 4.
    int pv = i / 13 < 3 ? i / 13 : i / 13 + 1;
    EXPECT_STREQ(eight.nodes[i]->name, ("PV" + std::to_string(pv)).c_str()) << i;
    EXPECT_EQ(eight.nodes[i]->start, 2.0 * (i % 13)) << i;
  }
}

TEST(PVModel, InitializeLinksTheNodesToTheActionsThatChangeTheirVariables)
{
  Cell* cell = new Cell();
  RewardModel* rm = goalModel(cell);
  BaseActionClass* raise = cellAction(cell, 0);
  BaseActionClass* touch = cellAction(cell, 1);

  EXPECT_EQ(rm->NumActions, 3);
  EXPECT_EQ(rm->NumGroups, 3);
  EXPECT_EQ(rm->topActions, cell->actions);
  EXPECT_EQ(rm->NumStateVariables, 2);
  EXPECT_EQ(rm->StateSize(), cell->StateSize());

  // Only the action that changes the goal becomes a reward action, and for each of the 13 nodes it
  // lists that node and worker 0 of the single Cell.
  ASSERT_EQ(rm->numRewardActions, 1);
  EXPECT_EQ(rm->rewardActions[0], raise);
  EXPECT_EQ(rm->rewardActionSets[0], &raise->AffectedNodes);
  ASSERT_EQ(raise->AffectedNodesByRateReward.size(), 13);
  ASSERT_EQ(raise->AffectedNodes.size(), 13);
  for (int p = 0; p < 13; p++) {
    EXPECT_EQ(raise->AffectedNodes[p], p);
    ASSERT_EQ(raise->rateWorkerSets[p].size(), 1);
    EXPECT_EQ(raise->rateWorkerSets[p][0], 0);
    ASSERT_EQ(rm->nodes[p]->numAffectingActions, 1);
    EXPECT_EQ(rm->nodes[p]->affectingActions[0], raise);
    EXPECT_EQ(firstWorker(rm->nodes[p])->models[0], cell);
  }
  // An action that changes no goal gets no rate entries, and its impulse sets, like those of
  // noAction, remain in vector form.
  EXPECT_EQ(touch->AffectedNodesByRateReward.size(), 0);
  EXPECT_TRUE(touch->impulseSets[0].is_vec_rep);
  EXPECT_TRUE(rm->noAction.rateWorkerSets[12].is_vec_rep);
  EXPECT_EQ(rm->noAction.AffectedNodesByImpulseReward.size(), 0);

  List<BaseActionClass> acts;
  rm->listActions(&acts);
  ASSERT_EQ(acts.getNumItems(), 3);
  EXPECT_EQ(acts.getItem(2), cellAction(cell, 2));
  List<BaseGroupClass> groups;
  rm->listGroups(&groups);
  EXPECT_EQ(groups.getNumItems(), 3);
  delete rm;
}

// The rate table holds, per node, the workers whose models the action changes.
TEST(PVModel, EachInstanceActionReachesOnlyTheWorkersOfItsInstance)
{
  Composed* top = new Composed("Top", {new Cell(), new Cell()});
  // Unexpanded, the single node has one worker per Cell, and each Cell's action reaches only the
  // worker of its own instance, index c.
  RewardModel* rm = goalModel(top, false);
  ASSERT_EQ(rm->nodes[0]->numWorkers, 2);
  for (int c = 0; c < 2; c++) {
    BaseActionClass* raise = cellAction(top->children[static_cast<std::size_t>(c)], 0);
    ASSERT_EQ(raise->rateWorkerSets[0].size(), 1);
    EXPECT_EQ(raise->rateWorkerSets[0][0], c);
  }
  EXPECT_EQ(rm->nodes[0]->numAffectingActions, 2);
  delete rm;
}

TEST(PVModel, TerminatingBatchObservesTheGoalAtEachInstant)
{
  Cell* cell = new Cell();
  RewardModel* rm = goalModel(cell);
  // A null list with count 0 chooses every node for accumulation.
  rm->ConsiderOnly(nullptr, 0);
  // The initial state is saved so the batch can be rolled back before PVReset.
  std::vector<char> initial(static_cast<std::size_t>(rm->StateSize()));
  rm->CurrentState(initial.data());

  EXPECT_EQ(rm->lastFiredAction, &rm->noAction);
  EXPECT_STREQ(rm->lastFiredAction->name, "No Action Fired Yet");

  struct Firing {
    double time;
    int action;
  } firings[] = {{1.0, 1}, {7.3, 0}, {9.0, 1}};
  // Accumulate runs before each firing so the nodes see the state that held up to the firing time.
  for (const Firing& f : firings) {
    rm->Accumulate(f.time);
    BaseActionClass* fired = rm->FireAction(cellGroup(cell, f.action), f.time);
    EXPECT_EQ(fired, cellAction(cell, f.action));
    EXPECT_EQ(rm->lastFiredAction, fired);
    EXPECT_EQ(BaseModelClass::LastActionTime, f.time);
  }
  EXPECT_EQ(firstWorker(rm->nodes[0])->lastChangeSeen, 0.0) << "first accumulation sees time 0";
  rm->EndAccumulate(rm->largestStop);

  for (int p = 0; p < 13; p++) {
    // The goal turns true at 7.3, so instants 0 to 6 see 0 and 8 to 24 see 1; with values of 0 or
    // 1, sum and sumOfSquares are equal.
    double expected = 2.0 * p < 7.3 ? 0.0 : 1.0;
    EXPECT_EQ(rm->nodes[p]->state, 2) << p;
    EXPECT_EQ(rm->nodes[p]->sum, expected) << "instant " << 2 * p;
    EXPECT_EQ(rm->nodes[p]->sumOfSquares, expected) << "instant " << 2 * p;
  }

  // After restoring the state, PVReset clears the last fired action, the shared action time and
  // every node, so a batch with no events adds only the initial false goal.
  rm->SetState(initial.data());
  rm->PVReset();
  EXPECT_EQ(rm->lastFiredAction, &rm->noAction);
  EXPECT_EQ(BaseModelClass::LastActionTime, 0.0);
  for (int p = 0; p < 13; p++) {
    EXPECT_EQ(rm->nodes[p]->state, 0);
    EXPECT_EQ(rm->nodes[p]->sum, 0.0);
  }
  rm->EndAccumulate(rm->largestStop);  // a batch without events
  for (int p = 0; p < 13; p++)
    EXPECT_EQ(rm->nodes[p]->sum, 0.0) << p;
  delete rm;
}

TEST(PVModel, FiringThatReportsNoActionLeavesNoActionAsTheLastFired)
{
  Cell* cell = new Cell();
  RewardModel* rm = goalModel(cell);
  rm->FireAction(cellGroup(cell, 0), 1.0);
  // Group 2 reports no action, which puts noAction back as the last fired action even after an
  // earlier real firing, while the firing time is still recorded.
  BaseActionClass* fired = rm->FireAction(cellGroup(cell, 2), 2.5);
  EXPECT_EQ(fired, nullptr);  // the caller still learns that nothing fired
  EXPECT_EQ(rm->lastFiredAction, &rm->noAction);
  EXPECT_EQ(BaseModelClass::LastActionTime, 2.5);
  delete rm;
}

TEST(PVModel, ConsiderOnlyChoosesTheNodesThatAreAccumulated)
{
  Cell* cell = new Cell();
  RewardModel* rm = goalModel(cell);

  // A count of 0 chooses nothing even when the array is not null.
  int none[1] = {0};
  rm->ConsiderOnly(none, 0);
  EXPECT_TRUE(rm->activeNodes.empty());
  rm->EndAccumulate(24.0);
  EXPECT_EQ(rm->nodes[0]->state, 0) << "no node chosen, nothing accumulated";

  // Indices outside 0 to 12 are skipped, and the chosen nodes keep the order given.
  int some[] = {5, 2, 13, -1};  // the last two are not nodes
  rm->ConsiderOnly(some, 4);
  ASSERT_EQ(rm->activeNodes.size(), 2u);
  EXPECT_EQ(rm->activeNodes[0], rm->nodes[5]);
  EXPECT_EQ(rm->activeNodes[1], rm->nodes[2]);
  rm->EndAccumulate(24.0);
  EXPECT_EQ(rm->nodes[5]->state, 2);
  EXPECT_EQ(rm->nodes[0]->state, 0);

  rm->ConsiderOnly(nullptr, 0);
  // The 2 earlier nodes stay, and the 13 new ones follow them.
  EXPECT_EQ(rm->activeNodes.size(), 15u) << "a second call appends";
  EXPECT_EQ(rm->activeNodes[2], rm->nodes[0]);
  delete rm;
}

TEST(PVModel, SteadyStateStartsOnlyTheSteadyStateNodes)
{
  RewardModel* rm = goalModel(new Cell());
  // SteadyState puts only flagged nodes in state 1, sets all others to 0 whatever their state was,
  // and zeroes the action time.
  rm->nodes[3]->steadyState = 1;
  rm->nodes[4]->state = 2;
  BaseModelClass::LastActionTime = 8.0;
  rm->SteadyState();
  EXPECT_EQ(rm->nodes[3]->state, 1);
  EXPECT_EQ(rm->nodes[4]->state, 0);
  EXPECT_EQ(rm->nodes[0]->state, 0);
  EXPECT_EQ(BaseModelClass::LastActionTime, 0.0);
  delete rm;
}

TEST(PVModel, ImpulseWorkersAreReachedOnlyByTheActionOfTheirInstance)
{
  Composed* top = new Composed("Top", {new Cell(), new Cell()});
  std::vector<Impulse*> workers;
  Impulse definition(5.0, 1);
  // Each impulse worker made for a Cell instance is recorded here so the test can inspect and
  // later delete it.
  definition.created = &workers;
  RewardModel* rm = new RewardModel(
      top,
      [&](int pv, int) -> PerformanceVariableNode* {
        if (pv != 0)
          return nullptr;
        Node* n = new Node(NodeSpec{});
        // Naming the action and the submodel type creates one impulse worker per Cell instance,
        // two here.
        n->AddImpulse("raise", "Cell", &definition);
        return n;
      },
      1, false);
  PerformanceVariableNode* node = rm->nodes[0];
  ASSERT_EQ(node->numImpulseWorkers[0], 2);
  ASSERT_EQ(workers.size(), 2u);
  for (int c = 0; c < 2; c++) {
    Cell* cell = top->children[static_cast<std::size_t>(c)];
    EXPECT_EQ(workers[static_cast<std::size_t>(c)]->model, cell);
    EXPECT_EQ(workers[static_cast<std::size_t>(c)]->models[0], cell);
    BaseActionClass* raise = cellAction(cell, 0);
    ASSERT_EQ(raise->impulseWorkerCounts[0][0], 1);
    EXPECT_EQ(raise->impulseWorkerIndices[0][0][0], c);
    EXPECT_TRUE(node->ImpulseAffectedBy(raise));
  }
  EXPECT_FALSE(node->ImpulseAffectedBy(cellAction(top->children[0], 1)));
  EXPECT_EQ(rm->numImpulseActions, 2);
  EXPECT_EQ(node->numAffectingActions, 2);

  rm->ConsiderOnly(nullptr, 0);
  rm->FireAction(cellGroup(top->children[1], 0), 1.0);
  // Only the second Cell's action fired, so only its worker accumulates, adding the impulse 5.0
  // once: a sum of 5 and a sum of squares of 25.
  rm->Accumulate(10.5);
  EXPECT_EQ(workers[0]->accumulations, 0);
  EXPECT_EQ(workers[1]->accumulations, 1);
  EXPECT_EQ(node->state, 2);
  EXPECT_EQ(node->impulseSum, 5.0);
  EXPECT_EQ(node->sum, 5.0);
  EXPECT_EQ(node->sumOfSquares, 25.0);

  rm->PVReset();
  EXPECT_EQ(workers[1]->value, 0.0);
  EXPECT_EQ(node->impulseSum, 0.0);
  // The impulse's workers and their array are the impulse kind's to release.
  ImpulseNodeClass** array = node->impulseWorkers[0];
  // The array pointer was read first because the node is destroyed together with the reward model.
  delete rm;
  for (Impulse* w : workers)
    delete w;
  delete[] array;
}

TEST(PVModel, WritePVTypeFileDescribesEveryNode)
{
  auto factory = [](int, int t) -> PerformanceVariableNode* {
    NodeSpec s;
    s.name = "GoalAchieved";
    s.starts = s.stops = evenTimes(13);
    // A start that differs from its stop shows that the two values are written separately.
    s.starts[1] = 0.5;
    s.timeIndex = t;
    return new Node(s);
  };
  RewardModel rm(new Cell(), factory, 1, true);
  std::string path = testing::TempDir() + "reward_pv_types.txt";
  rm.WritePVTypeFile(path.c_str());
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 379u);
  EXPECT_EQ(lines[0], "Version:1");
  EXPECT_EQ(lines[1], "NumPV:13");
  EXPECT_EQ(lines[2], "Name:GoalAchieved");
  EXPECT_EQ(lines[3], "Type:0");
  EXPECT_EQ(lines[4], "NumTimes:13");
  EXPECT_EQ(lines[5], "Start:0");
  EXPECT_EQ(lines[7], "Start:0.5");
  EXPECT_EQ(lines[8], "Stop:2");
  EXPECT_EQ(lines[30], "Stop:24");
  EXPECT_EQ(lines[31], "Name:GoalAchieved");
  std::remove(path.c_str());

  // An output file that cannot be opened is skipped without an exception.
  rm.WritePVTypeFile("/nonexistent-directory/pv.txt");  // nothing written, no failure
}

TEST(PVModel, DestroyingTheRewardModelReleasesItsNodesAndTopModel)
{
  int models = liveModels();
  int nodes = liveNodes();
  RewardModel* rm = goalModel(new Composed("Top", {new Cell(), new Cell()}));
  // The composed model and its two Cells make three models, and the expanded variable adds 13
  // nodes.
  EXPECT_EQ(liveModels(), models + 3);
  EXPECT_EQ(liveNodes(), nodes + 13);
  delete rm;
  EXPECT_EQ(liveModels(), models);
  EXPECT_EQ(liveNodes(), nodes);
}

TEST(PVModel, LastFiredActionTravelsInTheStateWhenTheIndexIsOn)
{
  Cell* cell = new Cell();
  RewardModel* rm = goalModel(cell);
  rm->stateIndexOn = 1;
  // With the index on, the state gains one trailing byte that records the last fired action.
  rm->CreatePVStateIndex();
  ASSERT_EQ(rm->StateSize(), cell->StateSize() + 1);

  std::vector<char> before(static_cast<std::size_t>(rm->StateSize()));
  rm->CurrentState(before.data());
  rm->FireAction(cellGroup(cell, 1), 1.0);
  std::vector<char> after(static_cast<std::size_t>(rm->StateSize()));
  rm->CurrentState(after.data());

  rm->lastFiredAction = &rm->noAction;
  // AgeAction reads that byte back from the given state and sets the last fired action from it.
  rm->AgeAction(after.data(), nullptr);
  EXPECT_EQ(rm->lastFiredAction, cellAction(cell, 1));
  rm->AgeAction(before.data(), nullptr);
  EXPECT_EQ(rm->lastFiredAction, &rm->noAction);

  std::vector<char> same = after;
  EXPECT_TRUE(rm->CompareState(after.data(), same.data()));
  // Changing only the action byte is enough to make two states compare unequal.
  same.back() = 3;
  EXPECT_FALSE(rm->CompareState(after.data(), same.data()));
  delete rm;
}
