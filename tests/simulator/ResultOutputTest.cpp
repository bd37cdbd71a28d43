/*
 * Tests how SimulatorClass encodes results: the byte layout of data and processor-time messages,
 * the CSV lines, value text, byte reversal of doubles and the 256-byte binary file header. They
 * also cover the report schedule that holds or flushes reports, the PacketQueue ring and how
 * DataPacket rows grow. Each simulator comes from MakeSimulator with command-line options, and its
 * output is read back from an ostringstream, a socketpair or the ASCII file named with -a. The
 * ReportSchedule fixture counts the lines after that file's header to see which reports went out.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "BaseClasses/ErrorReporters.h"
#include "simulator/DataPacket.h"
#include "simulator/PacketQueue.h"
#include "simulator/net/ZilvexSocket.h"
#include "tests/simulator/EngineTestSupport.h"
#include "tests/support/TestText.h"

namespace {

int CountLines(const std::string& text)
{
  // Only newline-terminated lines are counted.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ResultMessages, DataMessageByteLayoutAndAsciiLines)
{
  auto sim = MakeSimulator({"-N", "1", "-c", "3", "-e", "2"});
  DataPacket packet(3, 2, 2, 2);
  packet.counts[0] = 2;
  packet.Value(0, 0) = 0.5;
  packet.Value(0, 1) = 1.0;
  // Row 1 has count 0, so its value is never emitted.
  packet.Value(1, 0) = 7.0;  // stale: count 0

  std::ostringstream binary;
  sim->OutputDataBinary(nullptr, &binary, &packet, nullptr);
  // Layout: 0x20 = 32 total bytes, client 03, experiment 00 02, one entry, then row 00 00, kind
  // 01, count 2, and the two doubles big-endian. That is 4+1+2+2+2+1+4+16 = 32.
  EXPECT_EQ(
      Hex(binary.str()),
      "00 00 00 20 03 00 02 00 01 00 00 01 00 00 00 02 3F E0 00 00 00 00 00 00 3F F0 00 00 00 00 00 00");
  std::ostringstream ascii;
  sim->OutputDataCSV(&ascii, &packet, nullptr);
  // One CSV line per observation, each with the row index and the value.
  EXPECT_EQ(ascii.str(), "0,0.5\n0,1.0\n");

  packet.counts[0] = 0;
  std::ostringstream empty;
  sim->OutputDataBinary(nullptr, &empty, &packet, nullptr);
  // With no counted rows, only the 9-byte head with zero entries remains.
  EXPECT_EQ(Hex(empty.str()), "00 00 00 09 03 00 02 00 00");

  // Low 8 bits of the client, low 16 bits of the experiment.
  sim->clientID = 300;
  sim->experiment = 70000;
  std::ostringstream truncated;
  sim->OutputDataBinary(nullptr, &truncated, &packet, nullptr);
  // 300 & 0xFF = 0x2C and 70000 & 0xFFFF = 4464 = 0x1170.
  EXPECT_EQ(Hex(truncated.str()), "00 00 00 09 2C 11 70 00 00");
  // The file header keeps the full experiment number that the message truncated.
  EXPECT_NE(sim->CreateBinFileHeader(1).find(",EXPERIMENTS=70000,"), std::string::npos);
}

TEST(ResultMessages, SecondPacketEntriesFollowWithKindTwo)
{
  auto sim = MakeSimulator({"-N", "1"});
  DataPacket sums(0, 0, 1, 1), squares(0, 0, 1, 1);
  sums.counts[0] = squares.counts[0] = 1;
  sums.Value(0, 0) = 2.0;
  squares.Value(0, 0) = 4.0;
  std::ostringstream binary;
  sim->OutputDataBinary(nullptr, &binary, &sums, &squares);
  // Each packet adds one 15-byte entry, so 9 + 2*15 = 39 = 0x27: the sums entry is kind 01 holding
  // 2.0, the squares entry kind 02 holding 4.0.
  EXPECT_EQ(
      Hex(binary.str()),
      "00 00 00 27 00 00 00 00 02 00 00 01 00 00 00 01 40 00 00 00 00 00 00 00 00 00 02 00 00 00 01 40 10 00 00 00 00 00 00");
  std::ostringstream ascii;
  sim->OutputDataCSV(&ascii, &sums, &squares);
  // The square becomes a third column on the same line.
  EXPECT_EQ(ascii.str(), "0,2.0,4.0\n");
}

TEST(ResultMessages, ProcessorTimeMessageAndFailedSendStopsTheRun)
{
  auto sim = MakeSimulator({"-N", "1"});
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ZilvexSocket link(false);
  link.sock = fds[0];
  sim->OutputCPUTime(&link, 1.5);
  char received[32];
  ASSERT_EQ(read(fds[1], received, sizeof(received)), 16);
  // Sixteen bytes arrive, ending with 1.5 as a big-endian double.
  EXPECT_EQ(Hex(std::string(received, 16)), "00 00 00 0C FE 00 00 00 3F F8 00 00 00 00 00 00");
  EXPECT_EQ(sim->runStatus, SimulatorClass::Running);

  // A peer that has gone: the sends fail (no SIGPIPE) and the run stops.
  close(fds[1]);
  // With the peer closed the send fails, the run is marked Stopped, and OutputInt later reports
  // -1.
  sim->OutputCPUTime(&link, 1.5);
  EXPECT_EQ(sim->runStatus, SimulatorClass::Stopped);
  EXPECT_EQ(sim->OutputInt(&link, nullptr, 1), -1);
}

TEST(ResultMessages, ValueText)
{
  // Values below about 1e-10 print as 0.0, whole numbers keep ".0", and up to ten decimals are
  // kept.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5, "0.5"},     {1.0, "1.0"},       {0.0, "0.0"},   {0.25, "0.25"},
      {1e-11, "0.0"},   {2 + 4e-11, "2.0"}, {-3.0, "-3.0"}, {0.1234567891, "0.1234567891"},
      {INFINITY, "inf"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(SimulatorClass::FormatValue(value), text) << value;
  }
  const std::string huge = SimulatorClass::FormatValue(1e308);
  // Fixed notation: 1e308 has 309 digits before ".0", 311 characters in all.
  EXPECT_EQ(huge.size(), 311u);
  EXPECT_EQ(huge.substr(huge.size() - 2), ".0");
}

TEST(ResultMessages, EndianConversionReversesTheBytes)
{
  const double converted = SimulatorClass::EndianConvertDouble(1.0);
  unsigned char bytes[8];
  std::memcpy(bytes, &converted, 8);
  // 1.0 is 3F F0 00 ... in big-endian order, so the converted value's first bytes in memory are 3F
  // F0; converting twice gives 1.0 back.
  EXPECT_EQ(bytes[0], 0x3F);
  EXPECT_EQ(bytes[1], 0xF0);
  EXPECT_EQ(SimulatorClass::EndianConvertDouble(converted), 1.0);
}

TEST(ResultFiles, BinaryHeaderIs256BytesEndingWithTwoCommas)
{
  auto sim = MakeSimulator({"-N", "1", "-s", "0"});
  const std::string header = sim->CreateBinFileHeader(1);
  const std::string text =
      "ZILVEX_SIM_BIN_FILE,256,ZILVEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,RANDOMGEN=Lagged Fibonacci,BATCHES=0,,";
  ASSERT_EQ(header.size(), 256u);
  EXPECT_EQ(header.substr(0, text.size()), text);
  // The header text is padded with NUL bytes up to 256.
  EXPECT_EQ(header.find_first_not_of('\0', text.size()), std::string::npos);
  sim->numBatches = 12;
  // BATCHES is read from numBatches each time the header is made.
  EXPECT_NE(sim->CreateBinFileHeader(1).find(",BATCHES=12,,"), std::string::npos);
}

// Report schedule: each report writes one ASCII line per observation.
class ReportSchedule : public ::testing::Test {
protected:
  void SetUp() override
  {
    // One file per test: the tests may run in parallel processes.
    path = ::testing::TempDir() + "engine_reports_"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_"
           + std::to_string(getpid()) + ".txt";
    sim = MakeSimulator({"-N", "1", "-a", path});
    sim->sumPacket = sim->CreateDataPacket(sim->numPVs);
    sim->squaresPacket = sim->CreateDataPacket(sim->numPVs);
    // The header lines written when the file opened are counted, so Written() counts report lines
    // only.
    headerLines = CountLines(ReadFile(path));
  }
  bool Report(double cpu)
  {
    for (int k = 0; k < sim->numPVs; ++k) {
      // Only row 0 has an observation, so each report adds exactly one ASCII line.
      sim->sumPacket->counts[k] = k == 0 ? 1 : 0;
      sim->squaresPacket->counts[k] = k == 0 ? 1 : 0;
    }
    sim->cpuTime = cpu;
    // True when reports were written on this call, false when this one was held.
    return sim->CheckReportSize(cpu);
  }
  void TearDown() override
  {
    sim.reset();
    std::remove(path.c_str());
  }
  int Written() { return CountLines(ReadFile(path)) - headerLines; }

  std::string path;
  std::unique_ptr<SimulatorClass> sim;
  int headerLines = 0;
};

TEST_F(ReportSchedule, FirstTenAlwaysWrittenThenHeldWhileCheap)
{
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(Report(0.0)) << i;
  // Trace: 2.0/11 = 0.18 is below 0.2 and the report is held; 2.75/11 = 0.25 writes both reports.
  // outputCount grows by one for each write step, not for each report.
  EXPECT_EQ(sim->outputCount, 11);
  EXPECT_EQ(Written(), 10);
  EXPECT_FALSE(Report(2.0)) << "2.0 / 11 is below 0.2";
  EXPECT_EQ(Written(), 10);
  EXPECT_TRUE(Report(2.75)) << "2.75 / 11 is 0.25";
  EXPECT_EQ(Written(), 12) << "the held report goes out with the next one";
  EXPECT_EQ(sim->outputCount, 12);
}

TEST_F(ReportSchedule, FullQueueOrFinishingRunForcesOutput)
{
  for (int i = 0; i < 10; ++i)
    Report(0.0);
  for (int i = 0; i < 24; ++i)
    EXPECT_FALSE(Report(0.0)) << i;
  // Ten written, then 24 held; the 25th is one sum and one squares packet per report, 50 in all,
  // and everything goes out: 10 + 25 = 35.
  EXPECT_TRUE(Report(0.0)) << "25 reports fill the 50 slots";
  EXPECT_EQ(Written(), 35);

  EXPECT_FALSE(Report(0.0));
  sim->runStatus = SimulatorClass::Finishing;
  // Finishing writes the one held report and this one, 35 + 2 = 37, and then marks the run
  // Stopped.
  EXPECT_TRUE(Report(0.0));
  EXPECT_EQ(sim->runStatus, SimulatorClass::Stopped)
      << "the finishing run has delivered everything";
  EXPECT_EQ(Written(), 37);
}

TEST_F(ReportSchedule, ThrottleHoldsPastTwoToTheThirtyFirstOutputSteps)
{
  // A run of days with a report per batch has made that many.
  sim->outputCount = INT_MAX;
  EXPECT_TRUE(Report(1e9)) << "1e9 s / (2^31 - 1) is above 0.2";
  // 1e9/(2^31-1) is about 0.47; the counter reaches 2^31, so it must be wider than int.
  EXPECT_EQ(sim->outputCount, 1LL << 31);
  EXPECT_FALSE(Report(0.0)) << "held back while cheap, as before";
  EXPECT_EQ(sim->outputCount, 1LL << 31);
}

TEST_F(ReportSchedule, HeldReportsOfAStoppedRunStillReachTheFiles)
{
  for (int i = 0; i < 10; ++i)
    Report(0.0);
  EXPECT_FALSE(Report(0.0));
  EXPECT_FALSE(Report(0.0));
  sim->runStatus = SimulatorClass::Stopped;  // e.g. the manager's quit
  // Both held reports are written even though the run is already Stopped.
  sim->WriteHeldReports();
  EXPECT_EQ(Written(), 12);
}

TEST(PacketQueue, RingKeepsOrderAndRefusesWhenFull)
{
  PacketQueue queue(3);
  DataPacket a(0, 0, 1, 1), b(0, 0, 1, 1), c(0, 0, 1, 1), d(0, 0, 1, 1);
  EXPECT_EQ(queue.Take(), nullptr);
  EXPECT_TRUE(queue.Put(&a));
  EXPECT_TRUE(queue.Put(&b));
  EXPECT_EQ(queue.Take(), &a);
  EXPECT_TRUE(queue.Put(&c));
  // Taking a freed slot 0, so d goes into slot 0 and the ring wraps; a fourth Put is refused at
  // capacity 3.
  EXPECT_TRUE(queue.Put(&d));  // wraps
  EXPECT_EQ(queue.Size(), 3);
  EXPECT_FALSE(queue.Put(&a));
  EXPECT_EQ(queue.Take(), &b);
  EXPECT_EQ(queue.Take(), &c);
  EXPECT_EQ(queue.Take(), &d);
  EXPECT_EQ(queue.Size(), 0);
  EXPECT_EQ(queue.Take(), nullptr);
}

TEST(DataPacket, ImpossibleSizesAreAllocationErrors)
{
  // A negative row count and an INT_MAX by INT_MAX size both throw InsufficientMemory instead of
  // allocating.
  EXPECT_THROW(DataPacket(0, 0, -1, 5), InsufficientMemory);
  EXPECT_THROW(DataPacket(0, 0, INT_MAX, INT_MAX), InsufficientMemory);
}

TEST(DataPacket, RowsGrowWithTheObservationsAndKeepThem)
{
  DataPacket packet(4, 5, 3, 2);
  EXPECT_EQ(packet.clientID, 4);
  EXPECT_EQ(packet.experiment, 5);
  EXPECT_EQ(packet.capacity, 0) << "no room before the first observation";
  packet.Value(2, 1) = 9.0;
  EXPECT_EQ(packet.capacity, 2) << "never more than the report size";
  // Rows are stored with a stride of capacity, so row 2, observation 1 is index 2*2+1 = 5; storing
  // a value leaves counts unchanged.
  EXPECT_EQ(packet.values[5], 9.0);
  EXPECT_EQ(packet.counts[2], 0);
  EXPECT_EQ(packet.values[0], 0.0);

  // A report size of ten million holds only what was stored, and each row
  // keeps its values across the growth steps.
  DataPacket large(0, 0, 13, 10000000);
  for (int obs = 0; obs < 100; ++obs) {
    for (int k = 0; k < 13; ++k)
      large.Value(k, obs) = k * 1000 + obs;
  }
  // After 100 observations the rows stay at or below 128, far below the ten-million report size.
  EXPECT_LE(large.capacity, 128);
  for (int k = 0; k < 13; ++k) {
    for (int obs = 0; obs < 100; ++obs)
      ASSERT_EQ(large.Value(k, obs), k * 1000 + obs) << k << "," << obs;
    EXPECT_EQ(large.Value(k, 100), 0.0);
  }
}

}  // namespace
