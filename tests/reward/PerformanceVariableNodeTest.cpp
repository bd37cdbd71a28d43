// Reward-variable nodes, their workers and the model-instance bookkeeping.

#include <gtest/gtest.h>
#include <cmath>

#include "RewardFixtures.h"
#include "reward/ModelGroupClass.h"

using namespace fixture;

namespace {

// A node set up against a top model as the reward model would do it.
void setUp(Node& node, BaseModelClass* top)
{
  // Later tests depend on the results of these four calls: FixReferences stores the top model
  // through the node's topModelSlot, and CreateWorkerList is the Node override that fills the
  // worker array with fixture Workers.
  node.FixReferences(top);
  node.CreateModelGroupList();
  node.CreateWorkerList();
  node.FixWorkerList();
}

}  // namespace

// goalSpec({10.0}, 0) sets both the start and the stop to the single instant 10.0, and it gives
// the node one variable dependency on the "goal" of "Cell". That dependency yields one worker,
// because one Cell exists.
TEST(PerformanceVariableNode, InstantNodeTakesOneObservationAtTheFirstEventAfterItsInstant)
{
  Cell cell;
  cell.goal() = 3;
  Node node(goalSpec({10.0}, 0));
  setUp(node, &cell);
  ASSERT_EQ(node.numWorkers, 1);

  // 9.5 is before the instant, so the state stays 0. The worker's Accumulate never runs, so
  // lastChangeSeen keeps its -1 default.
  node.Accumulate(9.5, 0.0, nullptr);
  EXPECT_EQ(node.state, 0);
  EXPECT_EQ(node.worker(0)->lastChangeSeen, -1.0) << "a node before its instant evaluates nothing";

  // An event exactly at the instant only moves the node to state 1. No observation is recorded
  // until a later event completes the node.
  node.Accumulate(10.0, 0.0, nullptr);
  EXPECT_EQ(node.state, 1);
  EXPECT_EQ(node.sum, 0.0);
  EXPECT_EQ(node.sumOfSquares, 0.0);

  // At 10.5 the last change was at 9.0, which is at or before the instant. The worker therefore
  // reads goal 3, giving sum 3, sumOfSquares 3*3 = 9 and state 2, which the later checks treat as
  // complete.
  node.Accumulate(10.5, 9.0, nullptr);
  EXPECT_EQ(node.state, 2);
  EXPECT_EQ(node.sum, 3.0);
  EXPECT_EQ(node.sumOfSquares, 9.0);

  // Once the node is in state 2, a changed goal and further events leave the recorded observation
  // untouched.
  cell.goal() = 7;
  node.Accumulate(11.0, 10.5, nullptr);
  EXPECT_EQ(node.state, 2);
  EXPECT_EQ(node.sum, 3.0);
  EXPECT_EQ(node.sumOfSquares, 9.0);

  node.EndAccumulate(24.0, 11.0, nullptr);
  EXPECT_EQ(node.sum, 3.0) << "a completed node ignores the end of the batch";
}

TEST(PerformanceVariableNode, FiringAfterTheInstantYieldsZero)
{
  // The last firing before the completing event happened after the
  // instant, so the state seen is not the state at the instant.
  Cell cell;
  cell.goal() = 1;
  Node node(goalSpec({10.0}, 0));
  setUp(node, &cell);
  // The completing event at 10.5 reports a last change at 10.2, which is after the instant 10.0.
  // The worker therefore yields 0 even though goal is 1, and the node still completes.
  node.Accumulate(10.5, 10.2, nullptr);
  EXPECT_EQ(node.state, 2);
  EXPECT_EQ(node.sum, 0.0);
}

// EndAccumulate is called at 24.0. A stop of 24.0 or 24.5 lies less than one unit past the end, so
// the node completes with the goal value 1. A stop of 25.0 is exactly one unit past and, like
// 30.0, is left in state 1 with sum 0.
TEST(PerformanceVariableNode, EndAccumulateCompletesNodesEndingLessThanOneUnitAfterTheEnd)
{
  struct Case {
    double stop;
    int state;
  } cases[] = {{24.0, 2}, {24.5, 2}, {25.0, 1}, {30.0, 1}};
  for (const Case& c : cases) {
    Cell cell;
    cell.goal() = 1;
    Node node(goalSpec({c.stop}, 0));
    setUp(node, &cell);
    node.EndAccumulate(24.0, 0.0, nullptr);
    EXPECT_EQ(node.state, c.state) << "stop " << c.stop;
    EXPECT_EQ(node.sum, c.state == 2 ? 1.0 : 0.0) << "stop " << c.stop;
  }
}

// A default NodeSpec has no variable or model dependencies, so no worker is built. The node still
// moves through states 1 and 2 at the default instant 10.0 and the batch end, and it records zero.
TEST(PerformanceVariableNode, NodeWithoutModelDependencyHasNoWorkerAndObservesZero)
{
  Cell cell;
  NodeSpec spec;
  Node node(spec);
  setUp(node, &cell);
  EXPECT_EQ(node.numWorkers, 0);
  node.Accumulate(10.0, 0.0, nullptr);
  EXPECT_EQ(node.state, 1);
  node.EndAccumulate(24.0, 0.0, nullptr);
  EXPECT_EQ(node.state, 2);
  EXPECT_EQ(node.sum, 0.0);
  EXPECT_EQ(node.sumOfSquares, 0.0);
}

// An interval reward from 0 to 10 adds the goal 3 on every Accumulate. After 2.0 the sum is 3. The
// event at 11.0 first adds again, giving sum 6 and sumOfSquares 9+9 = 18, and only then completes
// the node because 11 is past the stop 10.
TEST(PerformanceVariableNode, AccumulatingRewardAddsAtEveryStepAndNothingAtCompletion)
{
  Cell cell;
  cell.goal() = 3;
  NodeSpec spec = goalSpec({0.0}, 0);
  spec.stops = {10.0};
  spec.type = IntervalOfTimeReward;
  Node node(spec);
  setUp(node, &cell);

  node.Accumulate(2.0, 0.0, nullptr);
  EXPECT_EQ(node.state, 1);
  EXPECT_EQ(node.sum, 3.0);
  EXPECT_EQ(node.sumOfSquares, 9.0);

  node.Accumulate(11.0, 0.0, nullptr);  // adds before it completes
  EXPECT_EQ(node.state, 2);
  EXPECT_EQ(node.sum, 6.0);
  EXPECT_EQ(node.sumOfSquares, 18.0);
}

TEST(PerformanceVariableNode, ResetClearsTheBatchAndSlidesOnlySteadyStateWindows)
{
  Cell cell;
  cell.goal() = 2;
  // The same node is run both as terminating (0) and as steady state (1).
  for (int steady : {0, 1}) {
    NodeSpec spec = goalSpec({0.0}, 0);
    spec.stops = {100.0};
    Node node(spec);
    node.steadyState = steady;
    setUp(node, &cell);
    // One event at 150, past both the start 0 and the stop 100, completes the node with goal 2.
    node.Accumulate(150.0, 0.0, nullptr);
    ASSERT_EQ(node.state, 2);
    ASSERT_EQ(node.sum, 2.0);

    // Reset clears the batch totals and the worker's value. Only a steady-state node moves its
    // window forward by its length of 100, from [0,100] to [100,200].
    node.Reset();
    EXPECT_EQ(node.state, 0);
    EXPECT_EQ(node.sum, 0.0);
    EXPECT_EQ(node.sumOfSquares, 0.0);
    EXPECT_EQ(node.worker(0)->value, 0.0);
    EXPECT_EQ(node.start, steady ? 100.0 : 0.0);
    EXPECT_EQ(node.stop, steady ? 200.0 : 100.0);
  }
}

// Two "A" cells and three "B" cells give 2*3 = 6 workers. The first dependency varies slowest, so
// worker i pairs A number i/3 with B number i%3; for example, worker 4 gets (a1, b1).
TEST(PerformanceVariableNode, WorkersEnumerateEveryCombinationFirstDependencySlowest)
{
  Composed top("Top", {new Cell("A"), new Cell("A"), new Cell("B"), new Cell("B"), new Cell("B")});
  BaseModelClass* a0 = top.children[0];
  BaseModelClass* a1 = top.children[1];
  BaseModelClass* b0 = top.children[2];
  BaseModelClass* b1 = top.children[3];
  BaseModelClass* b2 = top.children[4];
  NodeSpec spec;
  spec.models = {"A", "B"};
  Node node(spec);
  setUp(node, &top);

  ASSERT_EQ(node.numWorkers, 6);
  // FixReferences wrote the top model into Node::model through the topModelSlot set in the Node
  // constructor.
  ASSERT_EQ(node.model, &top);
  std::vector<std::pair<BaseModelClass*, BaseModelClass*>> expected = {
      {a0, b0}, {a0, b1}, {a0, b2}, {a1, b0}, {a1, b1}, {a1, b2}};
  for (int i = 0; i < 6; i++) {
    Worker* w = node.worker(i);
    EXPECT_EQ(w->models[0], expected[i].first) << "worker " << i;
    EXPECT_EQ(w->models[1], expected[i].second) << "worker " << i;
    EXPECT_EQ(w->index, i);
    EXPECT_EQ(w->nodeId, node.id);
    EXPECT_EQ(w->node, &node);
    EXPECT_STREQ(w->name, "PV");
    // Each worker takes the node's id, name and the current start and stop, which are both 10.0 by
    // default.
    EXPECT_EQ(w->start, 10.0);
    EXPECT_EQ(w->stop, 10.0);
  }
  EXPECT_EQ(node.GetNumberOfWorkers(), 6);
}

// A model dependency that matches no model prints the count 0 and the top model's name, then exits
// with status 1. A top model without a name is printed as NULL. Dots in the expected text are
// escaped because EXPECT_EXIT matches a regular expression.
TEST(PerformanceVariableNodeDeathTest, DependencyWithoutInstanceEndsTheProgramWithStatusOne)
{
  NodeSpec spec;
  spec.models = {"Missing"};
  EXPECT_EXIT(
      {
        Cell cell("Top");
        Node node(spec);
        setUp(node, &cell);
      },
      testing::ExitedWithCode(1),
      "Number of Missing's was 0\\.  Model cannot be created\\.\nModel Name was: Top\n");
  EXPECT_EXIT(
      {
        Composed unnamed(nullptr, {});
        Node node(spec);
        setUp(node, &unnamed);
      },
      testing::ExitedWithCode(1), "Model Name was: NULL\n");
}

// Variable dependencies are kept per (variable, model) pair, so all three pairs survive a capacity
// of 1. Model names are kept once each: "A" from two pairs and one "C" from two adds leave A, B,
// C.
TEST(PerformanceVariableNode, DependenciesAreRecordedOnceAndGrowPastTheirCapacity)
{
  NodeSpec spec;
  spec.capacity = 1;
  spec.vars = {{"goal", "A"}, {"other", "A"}, {"goal", "B"}};
  spec.models = {"A", "C", "C"};
  Node node(spec);
  ASSERT_EQ(node.numVarDependencies, 3);
  EXPECT_STREQ(node.varDependencies[0].varName, "goal");
  EXPECT_STREQ(node.varDependencies[0].modelName, "A");
  EXPECT_STREQ(node.varDependencies[2].varName, "goal");
  EXPECT_STREQ(node.varDependencies[2].modelName, "B");
  ASSERT_EQ(node.numModelDependencies, 3);
  EXPECT_STREQ(node.modelDependencies[0], "A");
  EXPECT_STREQ(node.modelDependencies[1], "B");
  EXPECT_STREQ(node.modelDependencies[2], "C");
  EXPECT_TRUE(node.IsDependentOnModel("C"));
  EXPECT_FALSE(node.IsDependentOnModel("D"));
}

// Two consecutive nodes take consecutive ids, and the_id holds the next id to be given out.
// timeIndex 2 selects start 4.0 and stop 7.0, so the interval length is 7-4 = 3.
TEST(PerformanceVariableNode, InitializeNumbersNodesAndCopiesTheTimePoints)
{
  std::vector<double> starts{0.0, 2.0, 4.0};
  std::vector<double> stops{1.0, 3.0, 7.0};
  NodeSpec spec;
  spec.starts = starts;
  spec.stops = stops;
  spec.timeIndex = 2;
  Node first(spec);
  Node second(spec);
  EXPECT_EQ(second.id, first.id + 1);
  EXPECT_EQ(PerformanceVariableNode::the_id, second.id + 1);
  EXPECT_EQ(first.start, 4.0);
  EXPECT_EQ(first.stop, 7.0);
  EXPECT_EQ(first.intervalLength, 3.0);
  EXPECT_EQ(first.GetNumTimePoints(), 3);
  EXPECT_EQ(first.GetStartTime(1), 2.0);
  EXPECT_EQ(first.GetStopTime(1), 3.0);
  // The node's start times live in different storage from the spec's vector, so changing the spec
  // afterwards cannot move the node's times.
  EXPECT_NE(first.startTimes, starts.data());
}

TEST(PerformanceVariableNode, DefineNameRenamesTheWorkersOnly)
{
  Cell cell;
  Node node(goalSpec({10.0}, 0));
  setUp(node, &cell);
  // DefineName sets the workers' name, while the node keeps the "GoalAchieved" name it got from
  // goalSpec.
  node.DefineName("Renamed");
  EXPECT_STREQ(node.worker(0)->name, "Renamed");
  EXPECT_STREQ(node.name, "GoalAchieved");
}

// The dependency on "A" matches two cells, giving two workers with goals 2 and 3. CurrentReward
// replaces the preset sum of 100 instead of adding to it: sum = 2+3 = 5 and sumOfSquares = 4+9 =
// 13.
TEST(PerformanceVariableNode, CurrentRewardSumsTheWorkersWithoutWeight)
{
  Composed top("Top", {new Cell("A"), new Cell("A")});
  top.children[0]->goal() = 2;
  top.children[1]->goal() = 3;
  NodeSpec spec = goalSpec({10.0}, 0, "A");
  Node node(spec);
  setUp(node, &top);
  node.sum = 100.0;
  node.CurrentReward(nullptr);
  EXPECT_EQ(node.sum, 5.0);
  EXPECT_EQ(node.sumOfSquares, 13.0);
}

// ---------------------------------------------------------------- workers

TEST(InstantOfTime, TakesTheRewardOnlyWhenTheLastChangeIsAtOrBeforeItsInstant)
{
  // A worker with zero model slots whose reward is fixed at 3 by the lambda, so the result depends
  // only on the time test.
  Worker w(0);
  w.reward = [](Worker&) { return 3.0; };
  w.start = 4.0;
  // A last change at 4.0 equals the instant 4.0, so the worker takes the reward: value 3, square
  // 9, weight 1.
  w.Accumulate(99.0, 4.0);
  EXPECT_EQ(w.value, 3.0);
  EXPECT_EQ(w.square, 9.0);
  EXPECT_EQ(w.weight, 1.0);

  // A last change just after the instant gives 0, but the weight stays 1.
  w.Accumulate(99.0, 4.000001);
  EXPECT_EQ(w.value, 0.0);
  EXPECT_EQ(w.square, 0.0);
  EXPECT_EQ(w.weight, 1.0);

  // NaN compares false with everything, so it never counts as at or before the instant.
  w.Accumulate(99.0, std::nan(""));
  EXPECT_EQ(w.value, 0.0) << "an unordered time is not at or before the instant";

  // CurrentReward takes the reward without any time test. Reset clears value and square but keeps
  // the weight of 0.5 set just before it.
  w.CurrentReward();
  EXPECT_EQ(w.value, 3.0);
  w.weight = 0.5;
  w.Reset();
  EXPECT_EQ(w.value, 0.0);
  EXPECT_EQ(w.square, 0.0);
  EXPECT_EQ(w.weight, 0.5);
}

// The base CurrentReward only writes this line to standard error, and value and square keep 2 and
// 4.
TEST(PerformanceVariableWorker, BaseCurrentRewardReportsAndChangesNothing)
{
  struct Bare : PerformanceVariableWorker {
    double Reward_Function() override { return 1.0; }
    void Accumulate(double, double) override {}
  } w;
  w.value = 2.0;
  w.square = 4.0;
  testing::internal::CaptureStderr();
  w.CurrentReward();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "!! Calling PerformanceVariableWorker::CurrentReward()\n");
  EXPECT_EQ(w.value, 2.0);
  EXPECT_EQ(w.square, 4.0);
}

// Membership compares model addresses: a and b are both Cells named "Cell", yet only a, the one
// stored with SetModel, is found. A group of size 0 finds nothing.
TEST(ModelGroupClass, MembershipIsByAddress)
{
  Cell a;
  Cell b;
  ModelGroupClass empty;
  empty.CreateModelList(0);
  EXPECT_FALSE(empty.IsDependentOnModel(&a));
  ModelGroupClass group;
  group.CreateModelList(1);
  group.SetModel(0, &a);
  EXPECT_TRUE(group.IsDependentOnModel(&a));
  EXPECT_FALSE(group.IsDependentOnModel(&b));
}

// Both functions return their second argument unless the strict comparison picks the first. Equal
// 0.0 and -0.0 therefore give -0.0 from both, and a NaN first argument gives 1.0.
TEST(ImpulseNodeClass, MinAndMaxReturnTheSecondArgumentOnTiesAndUnorderedValues)
{
  EXPECT_TRUE(std::signbit(ImpulseNodeClass::min(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(ImpulseNodeClass::max(0.0, -0.0)));
  EXPECT_EQ(ImpulseNodeClass::min(std::nan(""), 1.0), 1.0);
  EXPECT_EQ(ImpulseNodeClass::max(std::nan(""), 1.0), 1.0);
  EXPECT_EQ(ImpulseNodeClass::min(1.0, 2.0), 1.0);
  EXPECT_EQ(ImpulseNodeClass::max(1.0, 2.0), 2.0);
}

TEST(PairClasses, SetPairReplacesTheStoredCopies)
{
  ActionModelPairClass a;
  a.SetPair("fire", "Cell");
  // The pair is handed its own stored text and must still read "fire" afterwards.
  a.SetPair(a.actionName, "Other");  // may be handed its own text
  EXPECT_STREQ(a.actionName, "fire");
  EXPECT_STREQ(a.modelName, "Other");
  VarModelPairClass v;
  char text[] = "goal";
  v.SetPair(text, "Cell");
  // Changing the caller's buffer after SetPair leaves varName unchanged, so SetPair keeps its own
  // copy.
  text[0] = 'X';
  EXPECT_STREQ(v.varName, "goal");
  EXPECT_STREQ(v.modelName, "Cell");
}

// ---------------------------------------------------------------- impulses

TEST(PerformanceVariableNodeDeathTest, ImpulseDependencyOnAnUndefinedImpulseEndsWithStatusOne)
{
  // Asking for a model dependency of an impulse that was never added with AddImpulse prints error
  // code GP0001 and exits with status 1.
  EXPECT_EXIT(
      {
        Node node(NodeSpec{});
        Impulse undefined(1.0, 0);
        node.AddImpulseModelDependency("Cell", &undefined);
      },
      testing::ExitedWithCode(1),
      "Model Dependency requested on undefined impulse\\.  Check code generator\\.  Error code GP0001\\.\n");
}

// Adding the same impulse twice keeps one entry: the second call replaces its action with "touch",
// and "Cell" is counted once for it. The second impulse becomes number 1 with "Other". Adding
// "Cell" to it raises its count to 2.
TEST(PerformanceVariableNode, AddImpulseRecordsTheActionAndItsModelOnce)
{
  Node node(NodeSpec{});
  Impulse first(1.0, 1);
  Impulse second(2.0, 0);
  node.AddImpulse("raise", "Cell", &first);
  node.AddImpulse("touch", "Cell", &first);
  node.AddImpulse("raise", "Other", &second);
  ASSERT_EQ(node.numImpulses, 2);
  EXPECT_EQ(node.GetImpulseNumber(&second), 1);
  EXPECT_STREQ(node.impulseActions[0].actionName, "touch");
  EXPECT_EQ(node.impulseDependencyCounts[0], 1);
  EXPECT_TRUE(node.IsDependentOnImpulseModel("Cell", 0));
  EXPECT_TRUE(node.IsDependentOnImpulseModel("Other", 1));
  node.AddImpulseModelDependency("Cell", 1);
  EXPECT_EQ(node.impulseDependencyCounts[1], 2);
}
