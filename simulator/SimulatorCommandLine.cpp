// Command line of the simulator: options, echoes and usage text.

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "simulator/GlobalDebugLevel.h"
#include "simulator/LeadingNumber.h"
#include "simulator/SimulatorClass.h"

// Reads the simulator's options from argv into the fields of SimulatorClass, echoing each accepted
// value on the standard output and each refusal on the standard error. ParseCommandLineOptions
// first resets the report size and the batch limit, then walks the arguments. An option's value is
// either the rest of its own argument ("-n500") or the next argument when that one does not start
// with '-'. Numeric values are read through LeadingNumber. The first refused option ends parsing
// with 1, and the fields set by earlier options stay as they were set.
int GlobalDebugLevel = 2;

namespace {

// Longest argument accepted; a longer one ends parsing with 1 before its letter is looked at.
constexpr size_t MaxArgumentLength = 128;

// Returns a malloc'd copy that includes the terminating zero, so the -a, -b and -O cases release
// the previous copy with std::free before storing a new one.
char* CopyText(const char* text)
{
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// Names a RandomNumberGeneratorType value for the -r echo; any value outside 0..2 gives "Unknown".
std::string SimulatorClass::to_string(int type)
{
  switch (type) {
  case 0:
    return "Lagged Fibonacci";
  case 1:
    return "Tausworthe";
  case 2:
    return "Mersenne Twister";
  default:
    return "Unknown";
  }
}

void SimulatorClass::PrintUsage()
{
  std::cerr
      << "Valid Options\n"
      << "-a <name>: write ASCII output to file <name>\n"
      << "-b <name>: write binary output to file <name>\n"
      << "-c <num>: Client identification number (default=0)\n"
      << "-d <num>: Debug Level (0,1,2,3,4 [default=0])\n"
      << "-e <num>: Experiment to run, 'Experiment 1' is num=0 (default = 0)\n"
      << "-f <name>: Trace file name (default=<stdout>)\n"
      << "-m: Enable Zilvex trace \n"
      << "-l <num>: Trace Level (1, 2,3,4 [default=1])\n"
      << "-x: Enable XML trace \n"
      << "-n <num>: Num observations sent in 1 update to SimMgr. (default=1000)\n"
      << "-N <num>: Maximum number of batches to run (default=infinite)\n"
      << "-p <num>: Communication port of network server (default=10000)\n"
      << "-r <num>: Random Number Generator (0 = Lagged Fibonacci[default], 1 = Tausworthe, 2 = Mersenne Twister\n"
      << "-s <num>: Random Number Seed (31415[default])\n"
      << "-t <num>: Simulation Type (1 = Terminating[default] 0 = Steady State)\n"
      << "-w: Simulator will wait to send output until socket connection is established.\n"
      << "-i <address>: IPv4 address to wait on for the SimMgr (default=127.0.0.1, 0.0.0.0 = all)\n"
      << std::endl;
}

// Returns 1 at the first refusal: a missing or unexpected value, a value without digits or out of
// range, an unknown letter, or an argument over MaxArgumentLength. Otherwise it returns 0.
short SimulatorClass::ParseCommandLineOptions(int argc, char** argv)
{
  // These defaults hold unless an option names them; a batch limit of 0 means no limit.
  reportSize = 1000;
  maxBatches = 0;

  // Only the program name was given, so there are no options at all.
  if (argc == 1) {
    std::cerr << "ERROR: No command line options specified" << std::endl;
    return 1;
  }
  if (argc < 1) {
    return 0;
  }

  // Set by -f or -l; after the loop it turns on the text trace when neither -m nor -x chose a
  // trace kind.
  bool traceOptionGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const size_t length = std::strlen(argument);
    if (length > MaxArgumentLength) {
      std::cerr << "ERROR: Command Line Argument Too Long, Limited to " << MaxArgumentLength
                << " Characters\n";
      return 1;
    }
    // A word that is neither an option nor the value taken by the option before it is passed over
    // without a message.
    if (argument[0] != '-') {
      continue;
    }
    // A lone "-" gives letter '\0', which reaches the default case and is refused.
    const char letter = length >= 2 ? argument[1] : '\0';
    const char* value = nullptr;
    // With "-s -5" the next argument starts with '-', so -s is left without a value and is
    // reported missing; an empty next argument is taken as the value.
    if (length == 2) {
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        value = argv[++i];
      }
    } else if (length > 2) {
      value = argument + 2;
    }

    auto missing = [&]() {
      std::cerr << "Expect a parameter after '-" << letter << "'\n";
      return static_cast<short>(1);
    };
    auto unexpected = [&]() {
      std::cerr << "Did not expect a parameter after '-" << letter << "'\n";
      return static_cast<short>(1);
    };
    // A value without digits would be read as 0 (for -N: no limit at all).
    LeadingNumber number;
    // Only these letters carry numbers, so "-s abc" is refused here instead of becoming seed 0.
    if (value != nullptr && letter != '\0' && std::strchr("cdelnNprst", letter) != nullptr) {
      number = LeadingNumber::Read(value);
      if (!number.hasDigits) {
        std::cerr << "ERROR: Not a number after '-" << letter << "': " << value << "\n";
        return 1;
      }
    }

    switch (letter) {
    case 'a':
      if (value == nullptr)
        return missing();
      std::free(asciiFileName);
      asciiFileName = CopyText(value);
      std::cout << "ASCIIFilename: " << asciiFileName << std::endl;
      break;
    case 'b':
      if (value == nullptr)
        return missing();
      std::free(binFileName);
      binFileName = CopyText(value);
      std::cout << "BinFilename: " << binFileName << std::endl;
      break;
    case 'c':
      if (value == nullptr)
        return missing();
      clientID = number.LowBits();
      std::cout << "ClientID: " << clientID << std::endl;
      break;
    case 'd':
      if (value == nullptr)
        return missing();
      GlobalDebugLevel = number.LowBits();
      std::cout << "GlobalDebugLevel: " << GlobalDebugLevel << std::endl;
      break;
    case 'e':
      if (value == nullptr)
        return missing();
      experiment = number.LowBits();
      // The echo shows the value as unsigned 32-bit, so -e -1 echoes 4294967295.
      std::cout << "Experiment: " << static_cast<std::uint32_t>(experiment) << std::endl;
      break;
    case 'f':
      if (value == nullptr)
        return missing();
      // Only the name is stored here; which trace kind writes to it is settled after the loop.
      traceFileName = value;
      traceOptionGiven = true;
      std::cout << "TraceFile: " << traceFileName << std::endl;
      break;
    case 'l':
      if (value == nullptr)
        return missing();
      traceLevel = number.LowBits();
      traceOptionGiven = true;
      std::cout << "TraceLevel: " << traceLevel << std::endl;
      break;
    case 'm':
      // A flag followed by a word such as "-m trace.txt" takes that word as its value and is
      // refused.
      if (value != nullptr)
        return unexpected();
      textTrace = true;
      break;
    case 'n': {
      if (value == nullptr)
        return missing();
      // Its low bits would turn a size beyond the int range into another.
      if (!number.fitsInt) {
        std::cerr << "ERROR: Not a number after '-n': " << value << "\n";
        return 1;
      }
      int size = static_cast<int>(number.value);
      if (size < 1) {
        // A report needs room for at least one observation per variable.
        std::cerr << "ERROR: The report size (-n) must be at least 1\n";
        return 1;
      }
      reportSize = size;
      std::cout << "ReportSize: " << reportSize << std::endl;
      break;
    }
    case 'N':
      if (value == nullptr)
        return missing();
      // Its low bits would turn a negative or too large count into no
      // limit, or into some other count.
      if (!number.fitsInt || number.value < 0) {
        std::cerr << "ERROR: Not a number after '-N': " << value << "\n";
        return 1;
      }
      // As with the default, 0 here means the run has no batch limit.
      maxBatches = static_cast<int>(number.value);
      std::cout << "Max Number of Batches: " << maxBatches << std::endl;
      break;
    // Only -O may come without a value; the previous string is then kept, and an empty one is
    // echoed.
    case 'O':
      if (value != nullptr) {
        std::free(overrideString);
        overrideString = CopyText(value);
      }
      std::cout << "OverrideString is " << (value != nullptr ? value : "") << std::endl;
      break;
    case 'p':
      if (value == nullptr)
        return missing();
      // Only the low 16 bits are kept, so -p 65537 gives port 1.
      port = static_cast<unsigned short>(number.LowBits() & 0xFFFF);
      std::cout << "Port: " << port << std::endl;
      break;
    case 'r': {
      if (value == nullptr)
        return missing();
      int type = number.LowBits();
      // Only 0, 1 and 2 name a generator; any other value ends parsing with 1.
      if (!number.fitsInt || type < 0 || type > 2) {
        return 1;
      }
      rngType = static_cast<RandomNumberGeneratorType>(type);
      std::cout << "Random Number Generator: " << to_string(rngType) << std::endl;
      break;
    }
    case 's':
      if (value == nullptr)
        return missing();
      seed = number.LowBits();
      std::cout << "Random Number Seed: " << static_cast<std::uint32_t>(seed) << std::endl;
      break;
    case 't':
      if (value == nullptr)
        return missing();
      terminating = number.LowBits();
      std::cout << "Is Terminating Simulation: " << terminating << std::endl;
      break;
    case 'w':
      if (value != nullptr)
        return unexpected();
      waitForManager = true;
      std::cout << "Wait For Socket Enabled" << std::endl;
      break;
    case 'i': {
      if (value == nullptr)
        return missing();
      // Only a plain dotted address: the link must not listen somewhere
      // the user did not name.
      in_addr parsed{};
      // With AF_INET, inet_pton takes only four dotted decimal parts, so "localhost" or "10.1" is
      // refused.
      if (inet_pton(AF_INET, value, &parsed) != 1) {
        std::cerr << "ERROR: Not an IPv4 address after '-i': " << value << "\n";
        return 1;
      }
      listenAddress = value;
      std::cout << "Listen Address: " << listenAddress << std::endl;
      break;
    }
    case 'x':
      if (value != nullptr)
        return unexpected();
      xmlTrace = true;
      break;
    default:
      std::cerr << "ERROR: Unrecognized Command Line option: " << argument << "\n";
      return 1;
    }
  }

  // For example, "-f run.trc" given without -m or -x writes the text trace to run.trc.
  if (traceOptionGiven && !textTrace && !xmlTrace) {
    textTrace = true;
  }
  return 0;
}
