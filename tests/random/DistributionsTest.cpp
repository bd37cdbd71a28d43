#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "random/Distributions.h"
#include "random/LaggedFibonacci.h"
#include "random/Tausworthe.h"
#include "random/UserDistributions.h"

namespace {

// Hands out a fixed list of uniforms and counts the draws.
class ScriptedGenerator : public RandomNumberGenerator {
public:
  explicit ScriptedGenerator(std::vector<double> values) : values_(std::move(values)) {}
  double rnd() override
  {
    // An exhausted script records a test failure and returns 0.5, so the sampler under test can
    // still finish instead of reading past the list.
    if (draws >= values_.size()) {
      ADD_FAILURE() << "script exhausted after " << draws << " draws";
      return 0.5;
    }
    return values_[draws++];
  }
  // Seeding does nothing: the script alone decides the values.
  void srnd(std::uint32_t) override {}
  std::size_t draws = 0;

private:
  std::vector<double> values_;
};

// Counts the draws of a real generator.
class CountingGenerator : public RandomNumberGenerator {
public:
  explicit CountingGenerator(std::uint32_t seed) { inner_.srnd(seed); }
  double rnd() override
  {
    draws++;
    return inner_.rnd();
  }
  void srnd(std::uint32_t seed) override { inner_.srnd(seed); }
  long draws = 0;

private:
  LaggedFibonacci inner_;
};

class DistributionsTest : public ::testing::Test {
protected:
  // Returns the installed generator so a test can read its draw count. The Distributions owns it
  // from here on.
  ScriptedGenerator* script(std::vector<double> values)
  {
    auto* g = new ScriptedGenerator(std::move(values));
    delete d.generator;
    d.generator = g;
    return g;
  }
  CountingGenerator* counting(std::uint32_t seed)
  {
    auto* g = new CountingGenerator(seed);
    delete d.generator;
    d.generator = g;
    return g;
  }
  Distributions d;
};

// Only std::invalid_argument is caught; any other exception escapes the test case.
std::string thrownText(const std::function<void()>& f)
{
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "<nothing thrown>";
}

// ---------------------------------------------------------------------------
// Parameter checks
// ---------------------------------------------------------------------------

TEST_F(DistributionsTest, InvalidParametersThrowTheirTextBeforeDrawing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The arrays are static so the capture-free lambdas below can use them. They are laid out as
  // rate, probability pairs per phase, as in the HyperExponential test.
  static double hyperP0[] = {1.0, 0.0, 2.0, 1.0};
  static double hyperP1[] = {1.0, 1.0, 2.0, -1.0};
  static double hyperRate0[] = {0.0, 1.0, 2.0, 1.0};
  static double hyperRate1[] = {1.0, 1.0, -2.0, 3.0};
  static double hypoRates[] = {1.0, 2.0, 0.0};
  struct Case {
    const char* what;
    std::function<void(Distributions&)> call;
    std::string text;
    // The number of uniforms the call must consume before it throws. Hyper-exponential checks
    // follow the phase draw, and hypo-exponential rates are checked phase by phase as each is
    // drawn.
    std::size_t drawsBefore;
  };
  const std::vector<Case> cases = {
      {"Exponential", [](Distributions& x) { x.Exponential(0.0); }, "rate is non-positive", 0},
      {"Deterministic", [](Distributions& x) { x.Deterministic(0.0); }, "value is non-positive", 0},
      {"Geometric p=0", [](Distributions& x) { x.Geometric(0.0); }, "p is not in the range (0,1)",
       0},
      {"Geometric p=1", [](Distributions& x) { x.Geometric(1.0); }, "p is not in the range (0,1)",
       0},
      {"Weibull beta", [](Distributions& x) { x.Weibull(0.0, 0.0); }, "Beta is non-positive", 0},
      {"Weibull alpha", [](Distributions& x) { x.Weibull(0.0, 1.0); }, "Alpha is zero", 0},
      {"CondWeibull beta", [](Distributions& x) { x.ConditionalWeibull(-1.0, -1.0, 1.0); },
       "Beta is non-positive", 0},
      {"CondWeibull alpha", [](Distributions& x) { x.ConditionalWeibull(0.0, 1.0, 1.0); },
       "Alpha is less than zero", 0},
      {"Normal", [](Distributions& x) { x.Normal(5.0, -1.0); }, "variance is negative", 0},
      {"Lognormal", [](Distributions& x) { x.Lognormal(0.0, -0.5); }, "Alpha_Squared is negative",
       0},
      {"Erlang m<=0", [](Distributions& x) { x.Erlang(0.0, -1.0); }, "m is non-positive", 0},
      {"Erlang m=2.5", [](Distributions& x) { x.Erlang(2.5, 1.0); }, "m is non-integer", 0},
      {"Erlang m=3e9", [](Distributions& x) { x.Erlang(3e9, 1.0); }, "m is non-integer", 0},
      {"Erlang m=NaN", [nan](Distributions& x) { x.Erlang(nan, 1.0); }, "m is non-integer", 0},
      {"Erlang beta", [](Distributions& x) { x.Erlang(3.0, 0.0); }, "Beta is non-positive", 0},
      {"Triangular A>B", [](Distributions& x) { x.Triangular(3.0, 1.0, 9.0); },
       "A is larger than B", 0},
      {"Triangular C>B", [](Distributions& x) { x.Triangular(1.0, 3.0, 4.0); },
       "C is not in the range [A,B]", 0},
      {"Triangular C<A", [](Distributions& x) { x.Triangular(1.0, 3.0, 0.5); },
       "C is not in the range [A,B]", 0},
      {"Gamma beta", [](Distributions& x) { x.Gamma(-1.0, 0.0); }, "Beta is non-positive", 0},
      {"Gamma alpha", [](Distributions& x) { x.Gamma(0.0, 1.0); }, "Alpha is non-positive", 0},
      {"Beta a", [](Distributions& x) { x.Beta(0.0, 2.0); }, "Alpha is non-positive", 0},
      {"Beta b", [](Distributions& x) { x.Beta(2.0, -1.0); }, "Alpha is non-positive", 0},
      {"Uniform lower<0", [](Distributions& x) { x.Uniform(-1.0, -2.0); }, "LowerBound is negative",
       0},
      {"Uniform lower>upper", [](Distributions& x) { x.Uniform(2.0, 1.0); },
       "LowerBound is larger than UpperBound", 0},
      {"Binomial p>1", [](Distributions& x) { x.Binomial(2.5, 1.5); },
       "p is not in the range [0,l]", 0},
      {"Binomial p<0", [](Distributions& x) { x.Binomial(2.0, -0.1); },
       "p is not in the range [0,l]", 0},
      {"Binomial t", [](Distributions& x) { x.Binomial(2.5, 0.5); }, "t is non-integer", 0},
      {"Binomial t=NaN", [nan](Distributions& x) { x.Binomial(nan, 0.5); }, "t is non-integer", 0},
      {"NegBinomial p=1", [](Distributions& x) { x.NegativeBinomial(2.0, 1.0); },
       "p is not in the range [0,l)", 0},
      {"NegBinomial s", [](Distributions& x) { x.NegativeBinomial(-1e10, 0.5); },
       "s is non-integer", 0},
      {"Hyper n", [](Distributions& x) { x.HyperExponential(0, hyperP0); }, "Phases is less than 1",
       0},
      {"Hyper p0", [](Distributions& x) { x.HyperExponential(2, hyperP0); }, "p0 is non-positive",
       1},
      {"Hyper p1", [](Distributions& x) { x.HyperExponential(2, hyperP1); }, "p1 is non-positive",
       1},
      {"Hyper Rate0", [](Distributions& x) { x.HyperExponential(2, hyperRate0); },
       "Rate0 is non-positive", 1},
      {"Hyper Rate1", [](Distributions& x) { x.HyperExponential(2, hyperRate1); },
       "Rate1 is non-positive", 1},
      {"Hypo third rate", [](Distributions& x) { x.HypoExponential(3, hypoRates); },
       "rate is non-positive", 2},
      {"Pareto lower", [](Distributions& x) { x.Pareto(0.0, 0.0); }, "LowerBound is non-positive",
       0},
      {"Pareto shape", [](Distributions& x) { x.Pareto(1.0, 0.0); }, "Shape is non-positive", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hyper phase choice: u1 = 0.1 picks phase 0, 0.9 picks phase 1.
    ScriptedGenerator* g = script({std::string(c.what) == "Hyper Rate1" ? 0.9 : 0.1, 0.5, 0.5});
    EXPECT_EQ(thrownText([&] { c.call(d); }), "INVALID_DIST_PARAMS: " + c.text);
    // Confirms that each check fires after exactly the expected number of uniforms.
    EXPECT_EQ(g->draws, c.drawsBefore);
  }
}

// ---------------------------------------------------------------------------
// Values and the uniforms they consume
// ---------------------------------------------------------------------------

TEST_F(DistributionsTest, SimpleLawsUseTheirUniformsAsSpecified)
{
  struct Case {
    const char* what;
    std::vector<double> uniforms;
    std::function<double(Distributions&)> call;
    double expected;
  };
  static double hypo[] = {1.0, 2.0};
  static double hypoNone[] = {-1.0};
  const std::vector<Case> cases = {
      {"Deterministic", {}, [](Distributions& x) { return x.Deterministic(1.0); }, 1.0},
      {"Exponential",
       {0.25},
       [](Distributions& x) { return x.Exponential(2.0); },
       std::log(4.0) / 2.0},
      {"Uniform", {0.25}, [](Distributions& x) { return x.Uniform(2.0, 6.0); }, 3.0},
      {"Triangular A==B", {}, [](Distributions& x) { return x.Triangular(2.0, 2.0, 2.0); }, 2.0},
      // F = 0.25 for (0, 4, 1): the rising side up to and including F.
      {"Triangular left",
       {0.0625},
       [](Distributions& x) { return x.Triangular(0.0, 4.0, 1.0); },
       0.5},
      {"Triangular at F",
       {0.25},
       [](Distributions& x) { return x.Triangular(0.0, 4.0, 1.0); },
       1.0},
      {"Triangular right",
       {0.8125},
       [](Distributions& x) { return x.Triangular(0.0, 4.0, 1.0); },
       2.5},
      {"Erlang",
       {0.5, 0.25, 0.125},
       [](Distributions& x) { return x.Erlang(3.0, 2.0); },
       4.0 * std::log(2.0)},
      // u <= p counts as a success.
      {"Binomial",
       {0.5, 0.6, 0.1, 0.9},
       [](Distributions& x) { return x.Binomial(4.0, 0.5); },
       2.0},
      {"Binomial t=0", {}, [](Distributions& x) { return x.Binomial(0.0, 0.5); }, 0.0},
      {"Binomial t<0", {}, [](Distributions& x) { return x.Binomial(-3.0, 0.5); }, 0.0},
      // floor(ln 0.3 / ln 0.5) = 1, floor(ln 0.1 / ln 0.5) = 3.
      {"NegBinomial",
       {0.3, 0.1},
       [](Distributions& x) { return x.NegativeBinomial(2.0, 0.5); },
       4.0},
      {"NegBinomial s=0", {}, [](Distributions& x) { return x.NegativeBinomial(0.0, 0.5); }, 0.0},
      {"Hypo",
       {0.5, 0.25},
       [](Distributions& x) { return x.HypoExponential(2, hypo); },
       2.0 * std::log(2.0)},
      {"Hypo n=0", {}, [](Distributions& x) { return x.HypoExponential(0, hypoNone); }, 0.0},
      {"Pareto", {0.5}, [](Distributions& x) { return x.Pareto(2.0, 1.0); }, 4.0},
      {"Weibull", {std::exp(-4.0)}, [](Distributions& x) { return x.Weibull(2.0, 3.0); }, 6.0},
      // Memoryless case: alpha 1, beta 1 is exponential, so the residual life
      // past t = 1 with u = 0.5 is ln 2.
      {"ConditionalWeibull",
       {0.5},
       [](Distributions& x) { return x.ConditionalWeibull(1.0, 1.0, 1.0); },
       std::log(2.0)},
      {"Gamma alpha=1",
       {0.25},
       [](Distributions& x) { return x.Gamma(1.0, 3.0); },
       3.0 * std::log(4.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedGenerator* g = script(c.uniforms);
    // A relative tolerance, so large and small expected values are held to the same precision.
    EXPECT_NEAR(c.call(d), c.expected, 1e-12 * (1.0 + std::fabs(c.expected)));
    EXPECT_EQ(g->draws, c.uniforms.size());
  }
}

TEST_F(DistributionsTest, GeometricPrintsItsUniform)
{
  script({0.3, 0.1});
  testing::internal::CaptureStdout();
  const double a = d.Geometric(0.5);
  const double b = d.Geometric(0.5);
  // Each Geometric call writes its uniform to stdout. floor(ln u / ln 0.5) gives 1 for 0.3 and 3
  // for 0.1.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.3\n0.1\n");
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 3.0);
}

TEST_F(DistributionsTest, HyperExponentialPicksThePhaseByRunningShare)
{
  // rate_0 1, p_0 1; rate_1 2, p_1 3: shares 0.25 and 1.0.  A phase whose
  // rate is never chosen is not checked.
  static double params[] = {1.0, 1.0, 2.0, 3.0};
  static double badSecondRate[] = {1.0, 1.0, 0.0, 3.0};
  struct Case {
    double u1;
    double* params;
    double expected;
  };
  const double ln4 = std::log(4.0);
  // Phase values are -ln 0.25 / rate: ln 4 for phase 0, ln 4 / 2 for phase 1.
  const Case cases[] = {
      {0.2, params, ln4},  // phase 0
      {0.25, params, ln4 / 2.0},  // not below 0.25: phase 1
      {0.99, params, ln4 / 2.0}, {1.0, params, ln4 / 2.0},  // above every share: the last phase
      {0.1, badSecondRate, ln4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u1);
    ScriptedGenerator* g = script({c.u1, 0.25});
    EXPECT_DOUBLE_EQ(d.HyperExponential(2, c.params), c.expected);
    // Every case takes two uniforms, one for the phase and one for the exponential.
    EXPECT_EQ(g->draws, 2u);
  }
}

// ---------------------------------------------------------------------------
// Normal and lognormal
// ---------------------------------------------------------------------------

TEST_F(DistributionsTest, NormalWithZeroVarianceIsTheMean)
{
  // The polar method maps u to 2u - 1, so 0.3 and 0.6 give v1 = -0.4 and v2 = 0.2.
  ScriptedGenerator* g = script({0.3, 0.6});
  // v1 = -0.4: the product is -0.0, and adding the mean gives +0.0.
  const double x = d.Normal(0.0, 0.0);
  EXPECT_EQ(x, 0.0);
  EXPECT_FALSE(std::signbit(x));
  EXPECT_EQ(g->draws, 2u);
}

TEST_F(DistributionsTest, NormalRejectsPairsOutsideTheDiscAndNegativeValues)
{
  // Pairs: (0.5, 0.5) has s = 0; (0.95, 0.95) has s > 1; (0.1, 0.5) gives
  // v1 = -0.8 and a negative value around mean 1 with variance 4; (1.0, 0.5)
  // has s exactly 1.0, which is accepted and gives r = 0, so the mean.
  ScriptedGenerator* g = script({0.5, 0.5, 0.95, 0.95, 0.1, 0.5, 1.0, 0.5});
  // All four pairs are consumed; only the last is accepted.
  EXPECT_EQ(d.Normal(1.0, 4.0), 1.0);
  EXPECT_EQ(g->draws, 8u);
}

TEST_F(DistributionsTest, NormalUsesOnlyTheFirstOfTheAcceptedPair)
{
  // v1 = 0.5, v2 = 0.25, s = 0.3125 (all exact).
  ScriptedGenerator* g = script({0.75, 0.625});
  const double s = 0.3125;
  const double r = std::sqrt((std::log(s) * -2.0) / s);
  // The standard deviation is sqrt(9) = 3, and only v1 enters the value.
  EXPECT_EQ(d.Normal(10.0, 9.0), (3.0 * 0.5) * r + 10.0);
  EXPECT_EQ(g->draws, 2u);

  // With the roles of u1 and u2 swapped the value changes.
  script({0.625, 0.75});
  EXPECT_EQ(d.Normal(10.0, 9.0), (3.0 * 0.25) * r + 10.0);
}

TEST_F(DistributionsTest, NormalIsNeverNegativeAndDrawsInPairs)
{
  CountingGenerator* g = counting(2718);
  double sum = 0.0;
  const int n = 20000;
  for (int i = 0; i < n; i++) {
    const long before = g->draws;
    const double x = d.Normal(0.5, 1.0);
    ASSERT_GE(x, 0.0);
    // Rejected attempts also take two uniforms each, so the count stays even.
    ASSERT_EQ((g->draws - before) % 2, 0);
    sum += x;
  }
  // Mean of N(0.5, 1) truncated at 0 is 0.5 + phi(0.5)/Phi(0.5) = 1.0092.
  EXPECT_NEAR(sum / n, 1.0092, 0.03);
}

TEST_F(DistributionsTest, LognormalKeepsNegativeExponents)
{
  // v1 = -0.75, v2 = 0: accepted although the exponent is negative.
  ScriptedGenerator* g = script({0.125, 0.5});
  const double r = std::sqrt((std::log(0.5625) * -2.0) / 0.5625);
  // A negative exponent still gives a positive value after exp, so no rejection applies, unlike
  // Normal.
  EXPECT_EQ(d.Lognormal(0.0, 4.0), std::exp((2.0 * -0.75) * r + 0.0));
  EXPECT_EQ(g->draws, 2u);
}

// ---------------------------------------------------------------------------
// Gamma and beta: checked by their moments over a fixed seed
// ---------------------------------------------------------------------------

TEST_F(DistributionsTest, GammaAndBetaHaveTheirMeansAndDrawInPairs)
{
  struct Case {
    const char* what;
    std::function<double(Distributions&)> call;
    double mean;
    double sd;
  };
  const std::vector<Case> cases = {
      {"Gamma(3, 2)", [](Distributions& x) { return x.Gamma(3.0, 2.0); }, 6.0, std::sqrt(12.0)},
      {"Gamma(1.5, 1)", [](Distributions& x) { return x.Gamma(1.5, 1.0); }, 1.5, std::sqrt(1.5)},
      {"Gamma(0.5, 2)", [](Distributions& x) { return x.Gamma(0.5, 2.0); }, 1.0, std::sqrt(2.0)},
      {"Gamma(0.2, 1)", [](Distributions& x) { return x.Gamma(0.2, 1.0); }, 0.2, std::sqrt(0.2)},
      {"Beta(2, 3)", [](Distributions& x) { return x.Beta(2.0, 3.0); }, 0.4, 0.2},
      {"Beta(0.5, 0.5)", [](Distributions& x) { return x.Beta(0.5, 0.5); }, 0.5, std::sqrt(0.125)},
  };
  const int n = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reseeds with the same value for every case, so each case sees the same uniform stream
    // regardless of order.
    CountingGenerator* g = counting(31415);
    double sum = 0.0, sumSq = 0.0;
    for (int i = 0; i < n; i++) {
      const long before = g->draws;
      const double x = c.call(d);
      ASSERT_GT(x, 0.0);
      ASSERT_EQ((g->draws - before) % 2, 0);  // every attempt takes two uniforms
      sum += x;
      sumSq += x * x;
    }
    const double mean = sum / n;
    const double sd = std::sqrt(sumSq / n - mean * mean);
    // The mean may differ by at most five standard errors; for Gamma(3, 2) that is 5 * sqrt(12) /
    // sqrt(20000), about 0.12.
    EXPECT_NEAR(mean, c.mean, 5.0 * c.sd / std::sqrt(static_cast<double>(n)));
    EXPECT_NEAR(sd, c.sd, 0.1 * c.sd);
  }
}

// ---------------------------------------------------------------------------
// Construction and the global instance
// ---------------------------------------------------------------------------

class RecordingGenerator : public RandomNumberGenerator {
public:
  // Sets the flag it was given when destroyed, so the test can see whether the Distributions
  // deleted it.
  explicit RecordingGenerator(bool* destroyed) : destroyed_(destroyed) {}
  ~RecordingGenerator() override { *destroyed_ = true; }
  double rnd() override { return 0.5; }
  void srnd(std::uint32_t) override {}

private:
  bool* destroyed_;
};

TEST(DistributionsLifecycleTest, DestructorDeletesTheGenerator)
{
  bool destroyed = false;
  {
    Distributions d;
    // A default Distributions starts with a LaggedFibonacci generator.
    ASSERT_NE(dynamic_cast<LaggedFibonacci*>(d.generator), nullptr);
    delete d.generator;
    d.generator = new RecordingGenerator(&destroyed);
  }
  EXPECT_TRUE(destroyed);
  {
    Distributions d;
    delete d.generator;
    // A null generator must be tolerated by the destructor.
    d.generator = nullptr;  // nothing to delete: no crash
  }
}

TEST(UserDistributionsTest, KindSelectsTheGeneratorAndTheSeedIsApplied)
{
  {
    // Kind 1 selects Tausworthe, whose state equals the seed.
    UserDistributions u(1, 77);
    auto* t = dynamic_cast<Tausworthe*>(u.generator);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->state, 77u);
  }
  {
    // A seed of -1 becomes all 32 bits set.
    UserDistributions u(1, -1);  // the seed's 32 bits, unsigned
    EXPECT_EQ(dynamic_cast<Tausworthe*>(u.generator)->state, 0xFFFFFFFFu);
  }
  // Kinds 0, 2, 7 and -1 all give a LaggedFibonacci seeded exactly as srnd(4242) would seed one.
  for (int kind : {0, 2, 7, -1}) {
    SCOPED_TRACE(kind);
    UserDistributions u(kind, 4242);
    auto* lf = dynamic_cast<LaggedFibonacci*>(u.generator);
    ASSERT_NE(lf, nullptr);  // never a Mersenne twister
    LaggedFibonacci reference;
    reference.srnd(4242);
    for (int j = 0; j < 100; j++)
      ASSERT_EQ(lf->randomBuffer[j], reference.randomBuffer[j]);
  }
  {
    UserDistributions u;
    auto* lf = dynamic_cast<LaggedFibonacci*>(u.generator);
    ASSERT_NE(lf, nullptr);
    // The default constructor leaves the generator unseeded: index 0 and an empty buffer.
    EXPECT_EQ(lf->nextIndex, 0);
    EXPECT_EQ(lf->randomBuffer[0], 0.0);  // not seeded
  }
}

TEST(TheDistributionTest, PointsAtTheGlobalGenerator)
{
  // The global pointer refers to the global TheGenerator object itself, not to a copy.
  EXPECT_EQ(TheDistribution, static_cast<Distributions*>(&TheGenerator));
  EXPECT_NE(dynamic_cast<LaggedFibonacci*>(TheGenerator.generator), nullptr);
}

}  // namespace
