// Runs the test program as a subprocess: standard output and error, exit
// code and result files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

// Runs the program in a fresh directory; `env` is prefixed to the command.
RunResult RunProgram(const std::vector<std::string>& args,
                     const std::string& env = "env -u SIMTEST")
{
  // Each call runs in a fresh directory. By default SIMTEST is removed from the environment, so
  // the default connectivity builder runs.
  return RunProgramIn("engine_cli_", ENGINE_TEST_SIM, args, env);
}

// Printed to standard error after each option error message and before the final parse error line,
// including its trailing empty line.
const char* const Usage =
    "Valid Options\n"
    "-a <name>: write ASCII output to file <name>\n"
    "-b <name>: write binary output to file <name>\n"
    "-c <num>: Client identification number (default=0)\n"
    "-d <num>: Debug Level (0,1,2,3,4 [default=0])\n"
    "-e <num>: Experiment to run, 'Experiment 1' is num=0 (default = 0)\n"
    "-f <name>: Trace file name (default=<stdout>)\n"
    "-m: Enable Zilvex trace \n"
    "-l <num>: Trace Level (1, 2,3,4 [default=1])\n"
    "-x: Enable XML trace \n"
    "-n <num>: Num observations sent in 1 update to SimMgr. (default=1000)\n"
    "-N <num>: Maximum number of batches to run (default=infinite)\n"
    "-p <num>: Communication port of network server (default=10000)\n"
    "-r <num>: Random Number Generator (0 = Lagged Fibonacci[default], 1 = Tausworthe, 2 = Mersenne Twister\n"
    "-s <num>: Random Number Seed (31415[default])\n"
    "-t <num>: Simulation Type (1 = Terminating[default] 0 = Steady State)\n"
    "-w: Simulator will wait to send output until socket connection is established.\n"
    "-i <address>: IPv4 address to wait on for the SimMgr (default=127.0.0.1, 0.0.0.0 = all)\n"
    "\n";

// Three batches of the test model's three reward variables.
TEST(EndToEnd, RunsTheTestModelAndWritesTheAsciiFile)
{
  RunResult r = RunProgram({"-N", "3", "-a", "out.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_EQ(out.size(), 9u) << r.out;
  EXPECT_EQ(out[0], "Max Number of Batches: 3");
  EXPECT_EQ(out[1], "ASCIIFilename: out.txt");
  EXPECT_EQ(out[2], "basestudyclass::SetGVs(0)");
  EXPECT_EQ(out[3], "GenerateConnectivityList()");
  // Timings and counts vary from run to run, so only their shape is matched.
  EXPECT_TRUE(std::regex_match(out[4], std::regex("GenerateConnectivityList\\(\\) Time=[0-9.e-]+")))
      << out[4];
  EXPECT_EQ(out[5], "SIMULATOR::Preparing to run()");
  EXPECT_TRUE(std::regex_match(out[6], std::regex("Actions fired: [1-9][0-9]*"))) << out[6];
  EXPECT_TRUE(std::regex_match(out[7], std::regex("CPU time \\(s\\): [0-9.e-]+"))) << out[7];
  EXPECT_EQ(out[8], "SIMULATOR::MAIN()-GOOD EXIT");
  EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");

  const std::vector<std::string> ascii = Lines(r.File("out.txt"));
  // Two header lines, 3*3 = 9 observations and one meta-data line give 12 lines in all.
  ASSERT_EQ(ascii.size(), 2u + 9u + 1u) << "3 variables x 3 batches";
  EXPECT_EQ(
      ascii[0],
      "#ZILVEX_SIM_ASCII_FILE,ZILVEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,RANDOMGEN=Lagged Fibonacci");
  EXPECT_EQ(ascii[1], "#FORMAT: (PV ID Number),(PV Value)");
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(std::regex_match(ascii[static_cast<size_t>(2 + i)],
                                 std::regex(std::to_string(i / 3) + ",[0-3]\\.0")))
        << ascii[static_cast<size_t>(2 + i)];
  }
  EXPECT_EQ(ascii.back(), "#META_DATA,BATCHES=3");
}

// Two runs with the same seed must give byte-identical files, "-s 0" must match the default, and
// another seed must change the ASCII file and appear in its header.
TEST(EndToEnd, SameSeedGivesIdenticalFiles)
{
  const std::vector<std::string> args = {"-N", "40", "-a", "out.txt", "-b", "out.bin"};
  RunResult first = RunProgram(args);
  RunResult second = RunProgram(args);
  std::vector<std::string> zeroSeed = args;
  zeroSeed.insert(zeroSeed.end(), {"-s", "0"});
  RunResult third = RunProgram(zeroSeed);
  std::vector<std::string> otherSeed = args;
  otherSeed.insert(otherSeed.end(), {"-s", "271828"});
  RunResult fourth = RunProgram(otherSeed);
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(first.File("out.txt"), second.File("out.txt"));
  EXPECT_EQ(first.File("out.bin"), second.File("out.bin"));
  EXPECT_EQ(first.File("out.txt"), third.File("out.txt")) << "-s 0 stands for 31415";
  EXPECT_NE(first.File("out.txt"), fourth.File("out.txt"));
  EXPECT_NE(fourth.File("out.txt").find("SEED=271828,"), std::string::npos);
}

// Reads the data messages behind the 256-byte header.
struct Message {
  // The client is read from one byte and the experiment from two.
  int client = 0, experiment = 0;
  std::vector<std::pair<int, std::vector<double>>> entries;
};

// All fields after the 256-byte header are big-endian. A message is a 4-byte length that counts
// the whole message, 1 client byte, 2 experiment bytes and a 2-byte entry count. Each entry is a
// 2-byte index, one unread byte, a 4-byte value count and that many 8-byte doubles; for example,
// an entry with two values takes 7+16 = 23 bytes.
std::vector<Message> ReadMessages(const std::string& file)
{
  auto u32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(file[at])) << 24)
           | (static_cast<uint32_t>(static_cast<unsigned char>(file[at + 1])) << 16)
           | (static_cast<uint32_t>(static_cast<unsigned char>(file[at + 2])) << 8)
           | static_cast<uint32_t>(static_cast<unsigned char>(file[at + 3]));
  };
  auto u16 = [&](size_t at) {
    return (static_cast<int>(static_cast<unsigned char>(file[at])) << 8)
           | static_cast<unsigned char>(file[at + 1]);
  };
  std::vector<Message> messages;
  size_t at = 256;
  // Stops once fewer than the 9 bytes of a message header remain.
  while (at + 9 <= file.size()) {
    const size_t length = u32(at);
    Message m;
    m.client = static_cast<unsigned char>(file[at + 4]);
    m.experiment = u16(at + 5);
    const int entries = u16(at + 7);
    size_t p = at + 9;
    for (int e = 0; e < entries; ++e) {
      const int index = u16(p);
      const int count = static_cast<int>(u32(p + 3));
      p += 7;
      std::vector<double> values;
      for (int i = 0; i < count; ++i, p += 8) {
        // Two 32-bit words make the 64 bits of the double, which memcpy reinterprets without
        // breaking type rules.
        uint64_t bits = (static_cast<uint64_t>(u32(p)) << 32) | u32(p + 4);
        double v;
        std::memcpy(&v, &bits, 8);
        values.push_back(v);
      }
      m.entries.emplace_back(index, values);
    }
    // The bytes consumed must equal the stated length.
    EXPECT_EQ(p - at, length);
    messages.push_back(m);
    at += length;
  }
  // No bytes may be left over after the last message.
  EXPECT_EQ(at, file.size());
  return messages;
}

// With a report size of 2 and a limit of 5 batches, messages follow batches 2, 4 and 5, holding 2,
// 2 and 1 observations per variable. The header must show the final batch count of 5.
TEST(EndToEnd, ReportsEveryReportSizeBatchesAndAtTheLimit)
{
  RunResult r = RunProgram({"-n", "2", "-N", "5", "-a", "out.txt", "-b", "out.bin", "-c", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string bin = r.File("out.bin");
  ASSERT_GE(bin.size(), 256u);
  EXPECT_NE(bin.substr(0, 256).find(",BATCHES=5,,"), std::string::npos)
      << "header rewritten in place";
  const std::vector<Message> messages = ReadMessages(bin);
  ASSERT_EQ(messages.size(), 3u);
  const int expectedCounts[3] = {2, 2, 1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(messages[i].client, 3);
    ASSERT_EQ(messages[i].entries.size(), 3u) << "three reward-variable nodes";
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(messages[i].entries[static_cast<size_t>(k)].first, k);
      EXPECT_EQ(messages[i].entries[static_cast<size_t>(k)].second.size(),
                static_cast<size_t>(expectedCounts[i]));
    }
  }
  // The ASCII file holds the same observations in the same order.
  std::vector<std::string> ascii = Lines(r.File("out.txt"));
  // Rebuilds the ASCII lines from the binary values, which are whole numbers in this model, as
  // "index,value.0".
  std::vector<std::string> fromBinary;
  for (const Message& m : messages)
    for (const auto& [k, values] : m.entries)
      for (double v : values)
        fromBinary.push_back(std::to_string(k) + "," + std::to_string(static_cast<int>(v)) + ".0");
  // Drops the two header lines and the meta-data line.
  EXPECT_EQ(std::vector<std::string>(ascii.begin() + 2, ascii.end() - 1), fromBinary);
  EXPECT_EQ(ascii.back(), "#META_DATA,BATCHES=5");
}

// "-e-1" is taken as an attached value and echoed as 4294967295, with SetGVs(-1). Port 70000 is
// echoed as 4464, which is 70000-65536. "-O" followed by "-a" takes no value and echoes an empty
// override string.
TEST(CommandLine, EchoesEveryAcceptedOption)
{
  RunResult r = RunProgram({"-N", "1", "-c", "7",          "-d",      "1",  "-e-1",   "-p", "70000",
                            "-r", "1", "-s", "4294967295", "-t",      "1",  "-n5",    "-f", "trace",
                            "-l", "2", "-O", "-a",         "out.txt", "-b", "out.bin"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> expected = {"Max Number of Batches: 1",
                                             "ClientID: 7",
                                             "GlobalDebugLevel: 1",
                                             "Experiment: 4294967295",
                                             "Port: 4464",
                                             "Random Number Generator: Tausworthe",
                                             "Random Number Seed: 4294967295",
                                             "Is Terminating Simulation: 1",
                                             "ReportSize: 5",
                                             "TraceFile: trace",
                                             "TraceLevel: 2",
                                             "OverrideString is ",
                                             "ASCIIFilename: out.txt",
                                             "BinFilename: out.bin",
                                             "basestudyclass::SetGVs(-1)"};
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(expected.size())),
            expected);
  EXPECT_NE(r.File("out.txt").find("EXPERIMENTS=4294967295,SEED=4294967295,RANDOMGEN=Tausworthe\n"),
            std::string::npos);

  // An override naming a global variable that does not exist is reported on standard error, but
  // the run still exits with 0.
  RunResult mt = RunProgram({"-N", "2", "-r", "2", "-O", "d:x:1", "-a", "out.txt"});
  ASSERT_EQ(mt.code, 0) << mt.err;
  EXPECT_NE(mt.out.find("Random Number Generator: Mersenne Twister\nOverrideString is d:x:1\n"),
            std::string::npos);
  EXPECT_NE(mt.out.find("Overriding global variables in simulator\n"), std::string::npos);
  EXPECT_NE(mt.err.find("Global Variable x does not exist."), std::string::npos);
  EXPECT_NE(mt.File("out.txt").find("RANDOMGEN=Mersenne Twister\n"), std::string::npos);
}

// Every case must print its message, the usage text and the final parse error, exit with 1 and
// never start the run.
TEST(CommandLine, ErrorsPrintTheirTextTheUsageAndExitWithOne)
{
  // One character over the 128-character limit.
  const std::string longWord(129, 'w');
  struct Case {
    std::vector<std::string> args;
    std::string message;  // before the usage text
  };
  // A following word that starts with '-' is not taken as a value, so "-n -t" and "-N -1" fail
  // while an attached "-e-1" is accepted. Options that take no value reject both a next word and
  // attached text. The three "-r" cases print only the usage text.
  const std::vector<Case> cases = {
      {{}, "ERROR: No command line options specified\n"},
      {{"-n"}, "Expect a parameter after '-n'\n"},
      {{"-n", "-t", "1"}, "Expect a parameter after '-n'\n"},
      {{"-N", "-1"}, "Expect a parameter after '-N'\n"},
      {{"-e", "-1"}, "Expect a parameter after '-e'\n"},
      {{"-m", "trace"}, "Did not expect a parameter after '-m'\n"},
      {{"-xfoo"}, "Did not expect a parameter after '-x'\n"},
      {{"-w", "now"}, "Did not expect a parameter after '-w'\n"},
      {{"-z", "foo"}, "ERROR: Unrecognized Command Line option: -z\n"},
      {{"-zfoo"}, "ERROR: Unrecognized Command Line option: -zfoo\n"},
      {{"-"}, "ERROR: Unrecognized Command Line option: -\n"},
      {{"--help"}, "ERROR: Unrecognized Command Line option: --help\n"},
      {{"-r", "3"}, ""},
      {{"-r-1"}, ""},
      {{"-r", "4294967297"}, ""},
      {{"-N", "1", longWord}, "ERROR: Command Line Argument Too Long, Limited to 128 Characters\n"},
      {{"-n", "0"}, "ERROR: The report size (-n) must be at least 1\n"},
      {{"-n-4"}, "ERROR: The report size (-n) must be at least 1\n"},
      {{"-n", "4294967297"}, "ERROR: Not a number after '-n': 4294967297\n"},
      // A value without digits is refused by every numeric option.
      {{"-N", "x"}, "ERROR: Not a number after '-N': x\n"},
      {{"-Nabc"}, "ERROR: Not a number after '-N': abc\n"},
      {{"-N", ""}, "ERROR: Not a number after '-N': \n"},
      {{"-N-"}, "ERROR: Not a number after '-N': -\n"},
      {{"-s", "seed"}, "ERROR: Not a number after '-s': seed\n"},
      {{"-c", "x"}, "ERROR: Not a number after '-c': x\n"},
      {{"-d", "x"}, "ERROR: Not a number after '-d': x\n"},
      {{"-e", "x"}, "ERROR: Not a number after '-e': x\n"},
      {{"-l", " "}, "ERROR: Not a number after '-l':  \n"},
      {{"-n", "x"}, "ERROR: Not a number after '-n': x\n"},
      {{"-p", "x"}, "ERROR: Not a number after '-p': x\n"},
      {{"-r", "x"}, "ERROR: Not a number after '-r': x\n"},
      {{"-t", "+"}, "ERROR: Not a number after '-t': +\n"},
      // A batch limit whose low bits would mean no limit, or another limit.
      {{"-N-5"}, "ERROR: Not a number after '-N': -5\n"},
      {{"-N", "4294967296"}, "ERROR: Not a number after '-N': 4294967296\n"},
      {{"-N", "3000000000"}, "ERROR: Not a number after '-N': 3000000000\n"},
      {{"-N", "99999999999999999999"}, "ERROR: Not a number after '-N': 99999999999999999999\n"},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram(c.args);
    // The label is the first argument.
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.code, 1) << label;
    EXPECT_EQ(r.err, c.message + Usage + "ERROR: Parsing command line options\n") << label;
    EXPECT_EQ(r.out.find("Preparing"), std::string::npos) << label;
  }
}

TEST(CommandLine, ValuesAreTakenFromTheNextWordOrAttached)
{
  RunResult r = RunProgram({"ignored", "-N", "1", "-n", "5", "words", "-m", "-f", "t"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ReportSize: 5\nTraceFile: t\n"), std::string::npos);
  RunResult attached = RunProgram({"-N1", "-n5"});
  EXPECT_NE(attached.out.find("Max Number of Batches: 1\nReportSize: 5\n"), std::string::npos);
  // Leading digits followed by text keep their reading; the options other
  // than -N keep the low 32 bits of a number beyond the int range.
  RunResult trailing = RunProgram({"-N", " 2x", "-s", "4294967303abc", "-p65537"});
  ASSERT_EQ(trailing.code, 0) << trailing.err;
  EXPECT_NE(trailing.out.find("Max Number of Batches: 2\nRandom Number Seed: 7\n"),
            std::string::npos)
      << trailing.out;
  EXPECT_NE(trailing.out.find("Port: 1\n"), std::string::npos) << trailing.out;
}

// The usage text numbers experiments from 1 for num=0, so -e 2147483647 is named 2147483648 in the
// XML trace.
TEST(CommandLine, LastIntExperimentIsNumberedPastTheIntRangeInTheTrace)
{
  RunResult r = RunProgram({"-N", "1", "-e", "2147483647", "-x"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("<Experiment name=\"Experiment 2147483648\"/>\n"), std::string::npos)
      << r.out;
}

// The Tausworthe generator refuses seeds of 2^31 and -2^31. Steady state is refused for a model
// whose reward variables are all terminating. Each refusal must name its cause and come before the
// ASCII file exists.
TEST(CommandLine, RefusesWhatThisBuildCannotRun)
{
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-r", "1", "-s", "2147483648", "-a", "out.txt"}, "Tausworthe"},
      {{"-r", "1", "-s", "-2147483648", "-a", "out.txt"}, "Tausworthe"},
      // Steady state on a model with only terminating reward variables.
      {{"-t", "0", "-a", "out.txt"}, "-t 0"},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find("ERROR: "), std::string::npos) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(r.dir + "/out.txt")) << "refused before any file is made";
  }
  // -w is echoed (the error after it ends the program before any wait).
  EXPECT_NE(RunProgram({"-w", "-z"}).out.find("Wait For Socket Enabled\n"), std::string::npos);
  // The same seed with the default generator is fine.
  EXPECT_EQ(RunProgram({"-N", "1", "-s", "2147483648"}).code, 0);
}

// SIMTEST=2 runs the builder named in the time line; 1, 0, empty and non-numeric values run the
// Old builder; 7 runs no builder line. The time line is still printed in every case, and the
// builder line, when present, must immediately precede it.
TEST(EndToEnd, ConnectivityBuilderChosenBySimtest)
{
  struct Case {
    std::string env;
    std::string line;  // builder line, empty when none runs
  };
  const std::vector<Case> cases = {{"SIMTEST=2", "GenerateConnectivityList()\n"},
                                   {"SIMTEST=1", "GenerateConnectivityListOld()\n"},
                                   {"SIMTEST=0", "GenerateConnectivityListOld()\n"},
                                   {"SIMTEST=", "GenerateConnectivityListOld()\n"},
                                   {"SIMTEST=abc", "GenerateConnectivityListOld()\n"},
                                   {"SIMTEST=7", ""}};
  for (const Case& c : cases) {
    RunResult r = RunProgram({"-N", "2"}, "env " + c.env);
    ASSERT_EQ(r.code, 0) << c.env << r.err;
    const size_t time = r.out.find("GenerateConnectivityList() Time=");
    ASSERT_NE(time, std::string::npos) << c.env;
    const std::string before = r.out.substr(0, time);
    if (c.line.empty()) {
      EXPECT_EQ(before.find("GenerateConnectivity"), std::string::npos) << c.env;
    } else {
      EXPECT_EQ(before.substr(before.size() - c.line.size()), c.line) << c.env;
    }
  }
}

// At debug level 4 the four original state values, all 0 here, appear between the preparation line
// and the fired-action count.
TEST(EndToEnd, DebugLevelFourPrintsTheOriginalStateInOrder)
{
  RunResult r = RunProgram({"-N", "1", "-d", "4"});
  ASSERT_EQ(r.code, 0);
  const size_t prepare = r.out.find("SIMULATOR::Preparing to run()\n");
  const size_t state = r.out.find(
      "OriginalState[0] = 0\nOriginalState[1] = 0\nOriginalState[2] = 0\n"
      "OriginalState[3] = 0\n");
  const size_t fired = r.out.find("Actions fired: ");
  ASSERT_NE(state, std::string::npos) << r.out;
  EXPECT_LT(prepare, state);
  EXPECT_LT(state, fired);
}

// This model setting makes a distribution reject its parameters during the run. The run exits with
// 1 without the good-exit line. The ASCII file holds only its two headers and "BATCHES=0", and the
// binary file only its 256-byte header.
TEST(EndToEnd, AnExceptionEndsTheRunWithClosedFilesAndExitOne)
{
  RunResult r = RunProgram({"-N", "3", "-a", "out.txt", "-b", "out.bin"},
                           "env ENGINE_TESTMODEL=invalid-delay");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("INVALID_DIST_PARAMS: value is non-positive"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("GOOD EXIT"), std::string::npos);
  const std::vector<std::string> ascii = Lines(r.File("out.txt"));
  ASSERT_EQ(ascii.size(), 3u);
  EXPECT_EQ(ascii.back(), "#META_DATA,BATCHES=0");
  const std::string bin = r.File("out.bin");
  ASSERT_EQ(bin.size(), 256u);
  EXPECT_EQ(bin.rfind("ZILVEX_SIM_BIN_FILE,256,", 0), 0u);
}

// -f alone turns on the text trace to t.txt. With -x only the XML trace t.xml is written unless -m
// is also given. -m without -f traces to standard output.
TEST(EndToEnd, TraceOptionsChooseTheSinks)
{
  struct Case {
    std::vector<std::string> args;
    bool text, xml, addingCout;
  };
  const std::vector<Case> cases = {
      {{"-f", "t"}, true, false, false},  // -f alone switches the text trace on
      {{"-l", "1", "-f", "t"}, true, false, false},
      {{"-f", "t", "-x"}, false, true, false},  // only the XML trace
      {{"-f", "t", "-m", "-x"}, true, true, false},
      {{"-m"}, false, false, true},  // text trace on the standard output
      {{"-N", "1"}, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-N", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = RunProgram(args);
    // The label is the first one or two added words.
    const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    ASSERT_EQ(r.code, 0) << label << r.err;
    EXPECT_EQ(std::filesystem::exists(r.dir + "/t.txt"), c.text) << label;
    EXPECT_EQ(std::filesystem::exists(r.dir + "/t.xml"), c.xml) << label;
    EXPECT_EQ(r.out.find("Adding cout: \n") != std::string::npos, c.addingCout) << label;
  }
}

TEST(EndToEnd, UncreatableResultOrTraceFileStopsBeforeAnyBatch)
{
  // The run would silently drop what was asked for: it does not start.
  for (const char* option : {"-a", "-b", "-m", "-x"}) {
    // -m and -x take their file from -f, while -a and -b name the file directly. Each path lies
    // under a directory that does not exist, so the run must exit with 1 before any action fires.
    const bool trace = option[1] == 'm' || option[1] == 'x';
    RunResult r = trace ? RunProgram({"-N", "1", option, "-f", "no-such-directory/t"})
                        : RunProgram({"-N", "1", option, "no-such-directory/out"});
    EXPECT_EQ(r.code, 1) << option;
    EXPECT_NE(r.err.find("ERROR: Cannot create the"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Actions fired"), std::string::npos) << r.out;
  }
}

}  // namespace
