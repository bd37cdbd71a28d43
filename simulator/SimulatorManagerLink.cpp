// Simulation-manager link: registration on a TCP port, the handshake and the
// manager's one-byte commands.

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "simulator/LeadingNumber.h"
#include "simulator/OutputFileClaims.h"
#include "simulator/SimulatorClass.h"
#include "simulator/StopSignals.h"
#include "simulator/net/ZilvexSocket.h"

namespace {

// A manager that stops reading must not hold the run's only thread for
// ever: a message it has not taken whole within this long fails and stops
// the run.
constexpr int SendLimitMs = 60000;
// Shortens that limit for the tests, which cannot wait a minute.
constexpr const char* SendLimitVariable = "ZILVEX_TEST_SEND_LIMIT_MS";
// Command 3's text: at most this many bytes, read for at most this long.
constexpr int CommandTextLimit = 512;
constexpr int CommandTextDeadlineMs = 10000;
constexpr int PortCount = 65536;

enum class Command { Handled, NoByte, Detached };

// The limit in milliseconds: SendLimitMs unless the tests' variable gives a
// positive number.
int MessageSendLimitMs()
{
  const char* text = std::getenv(SendLimitVariable);
  if (text != nullptr) {
    const LeadingNumber number = LeadingNumber::Read(text);
    if (number.fitsInt && number.value > 0) {
      return static_cast<int>(number.value);
    }
  }
  return SendLimitMs;
}

// A wait for the manager (its connection, its text, a send it does not
// take) gives up soon after a stop signal: the run must end, and the report
// still goes to the files.
bool StopAsked()
{
  return StopSignals::Received() != 0;
}

// The handshake and the answer to every known command: length 10, code,
// command, process id; each field a send of its own.
void SendReply(SimulatorClass& sim, ZilvexSocket* socket, unsigned char code, unsigned char command)
{
  socket->StartMessage();
  sim.OutputInt(socket, nullptr, 10);
  sim.OutputByte(socket, nullptr, static_cast<char>(code));
  sim.OutputByte(socket, nullptr, static_cast<char>(command));
  sim.OutputInt(socket, nullptr, static_cast<int>(::getpid()));
}

// Bind failures that every other port would repeat.
bool FailsOnEveryPort(int code)
{
  return code == EADDRNOTAVAIL || code == EINVAL || code == EBADF || code == ENOTSOCK
         || code == EAFNOSUPPORT;
}

// Replaces the listening socket by a new one; false, with the reason on
// the error stream, when none can be created.
bool RenewListenSocket(ZilvexSocket*& socket)
{
  delete socket;
  socket = new ZilvexSocket(true);
  if (socket->sock == ZilvexSocket::InvalidHandle) {
    std::cerr << "!! Cannot create the socket to wait for the simulation manager.  errno="
              << ZilvexSocket::LastError() << std::endl;
    return false;
  }
  return true;
}

// Limit of a detach text that gives no count of batches.
constexpr int KeepLimit = -1;

// What ended command 3's text before its ";;" came.
enum class Cut { None, LinkClosed, LinkFailed, Deadline, Stop };

// Command 3's text as it was received, bytes and count: up to its first
// ";;", wherever that falls in what arrives.
struct DetachText {
  std::string bytes;  // without the ";;"
  bool tooLong = false;  // no ";;" within CommandTextLimit bytes
  Cut cut = Cut::None;  // not None: the ";;" never came
};

// Reads command 3's text by length, for at most CommandTextDeadlineMs: it
// ends with the first ";;".  The peer's closing, a failed link, the
// deadline or a stop end it too, as a text cut short.  Bytes after the ";;"
// are not waited for.  A text that does not end within the limit is read on
// to its ";;" and dropped, so that its rest is not taken for anything else.
DetachText ReadDetachText(ZilvexSocket* socket)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(CommandTextDeadlineMs);
  DetachText text;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      text.cut = Cut::Deadline;
      break;
    }
    if (!socket->Select(static_cast<int>(left))) {
      // Select gives up on a stop or a failure, and otherwise at the deadline.
      text.cut = StopAsked()                           ? Cut::Stop
                 : socket->GetErrorString() != nullptr ? Cut::LinkFailed
                                                       : Cut::Deadline;
      break;
    }
    char chunk[CommandTextLimit];
    const int received = socket->Recv(chunk, CommandTextLimit);
    if (received <= 0) {
      text.cut = received == 0 ? Cut::LinkClosed : Cut::LinkFailed;
      break;
    }
    // A ';' that ends one receive may begin the ";;" of the next.
    const size_t from = text.bytes.empty() ? 0 : text.bytes.size() - 1;
    text.bytes.append(chunk, static_cast<size_t>(received));
    const size_t at = text.bytes.find(";;", from);
    if (at != std::string::npos) {
      text.tooLong = text.tooLong || at + 2 > static_cast<size_t>(CommandTextLimit);
      text.bytes.resize(at);
      break;
    }
    if (text.bytes.size() >= static_cast<size_t>(CommandTextLimit)) {
      // Too long: only its last byte is kept, to find the ";;" that ends it.
      text.tooLong = true;
      text.bytes.erase(0, text.bytes.size() - 1);
    }
    // Select notices a stop only while it waits: a peer that keeps sending
    // a little must not hold a stopping run to the deadline.
    if (StopAsked()) {
      text.cut = Cut::Stop;
      break;
    }
  }
  if (text.tooLong) {
    text.bytes.clear();
  }
  return text;
}

// Reads "name;limit" by position: the text up to the first ';' is the file
// name (empty: no file), the text up to the next ';' the batch limit.  An
// empty or missing limit is 0 (no limit); a limit that is not a count of
// batches (no digits, negative, beyond the int range) is KeepLimit: the run
// keeps its own.  Leading digits followed by text are read as on the
// command line.
void ParseDetachText(const std::string& text, std::string& name, int& limit)
{
  const size_t nameEnd = text.find(';');
  name = text.substr(0, nameEnd);
  limit = 0;
  if (nameEnd == std::string::npos) {
    return;
  }
  const std::string word = text.substr(nameEnd + 1, text.find(';', nameEnd + 1) - (nameEnd + 1));
  if (!word.empty()) {
    const LeadingNumber number = LeadingNumber::Read(word.c_str());
    limit = number.fitsInt && number.value >= 0 ? static_cast<int>(number.value) : KeepLimit;
  }
}

// A control character (bytes 1 to 31, 127) in a name the peer sent: such a
// name is garbage or a trap for whoever lists the directory.
bool HasControlCharacter(const std::string& name)
{
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      return true;
    }
  }
  return false;
}

// The peer's bytes as they may go to a terminal: control characters,
// non-ASCII bytes and the backslash itself as \xHH.
std::string Escaped(const std::string& text)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Why a detach text is refused that never came whole.
std::string CutReason(Cut cut)
{
  switch (cut) {
  case Cut::LinkClosed:
    return "the link was closed";
  case Cut::LinkFailed:
    return "the link failed";
  case Cut::Deadline:
    return "the " + std::to_string(CommandTextDeadlineMs / 1000) + " s limit passed";
  case Cut::Stop:
    return "a stop signal came";
  case Cut::None:
    break;
  }
  return "";
}

}  // namespace

OutputFile* SimulatorClass::OpenDetachFile(const std::string& name)
{
  // Locked at once, like the files of the command line, so that a second
  // run naming it is refused for as long as this run writes it.
  std::unique_ptr<OutputFile> file = claims->ClaimNew("binary result file", name);
  if (file == nullptr && (errno == EEXIST || errno == ELOOP)) {
    std::cerr << "!! The detach command's file \"" << Escaped(name)
              << "\" exists already: it is left untouched and no binary result file is written"
              << std::endl;
    return nullptr;
  }
  if (file == nullptr) {
    std::cerr << "!! Cannot create the detach command's file \"" << Escaped(name)
              << "\": no binary result file is written" << std::endl;
    return nullptr;
  }
  // The file gets the reports from here on, and its header counts those.
  binFileFirstBatch = deliveredBatches;
  // The stream writes through the descriptor of the very file just made,
  // even if the name has been pointed elsewhere since.
  CreateBinFile(file.get());
  return file.release();
}

namespace {

// The detach command's file, or nothing: null, with one "!!" line when the
// text is refused or the file cannot be made, quietly when it names none.
OutputFile* OpenNamedDetachFile(SimulatorClass& sim, const DetachText& text,
                                const std::string& name)
{
  const char* const refused = ": it is refused and no binary result file is written";
  if (text.tooLong) {
    std::cerr << "!! The detach command's text does not end within " << CommandTextLimit << " bytes"
              << refused << std::endl;
    return nullptr;
  }
  // Only a text that came whole says what the manager meant.
  if (text.cut != Cut::None) {
    std::cerr << "!! The detach command's text \"" << Escaped(text.bytes)
              << "\" ended before its \";;\" (" << CutReason(text.cut) << ")" << refused
              << std::endl;
    return nullptr;
  }
  // A byte 0 would cut the text short wherever it is read as a C string.
  if (text.bytes.find('\0') != std::string::npos) {
    std::cerr << "!! The detach command's text \"" << Escaped(text.bytes) << "\" has a byte 0 in it"
              << refused << std::endl;
    return nullptr;
  }
  if (HasControlCharacter(name)) {
    std::cerr << "!! The detach command's file \"" << Escaped(name)
              << "\" has a control character in its name" << refused << std::endl;
    return nullptr;
  }
  return name.empty() ? nullptr : sim.OpenDetachFile(name);
}

Command HandleCommand(SimulatorClass& sim, ZilvexSocket* socket)
{
  char byte = 0;
  if (socket->RecvBlock(&byte, 1) != 1) {
    if (socket->GetErrorString() != nullptr) {
      const int code = errno;
      std::cout << "Error reading socket 'read'... Exiting." << std::endl;
      errno = code;
      sim.ManagerLinkFailed();
    }
    return Command::NoByte;
  }
  switch (static_cast<unsigned char>(byte)) {
  case 1:
    SendReply(sim, socket, 255, 1);
    return Command::Handled;
  case 2:
    std::cout << "SOCKET::Quit" << std::endl;
    sim.managerQuit = true;  // a reply that cannot be sent changes nothing
    SendReply(sim, socket, 254, 2);
    sim.runStatus = SimulatorClass::Stopped;
    return Command::Handled;
  case 3: {
    const DetachText text = ReadDetachText(socket);
    std::string name;
    int limit = 0;
    ParseDetachText(text.bytes, name, limit);
    SendReply(sim, socket, 255, 3);
    // A file named on the command line is kept.  A detach that writes no
    // file (no name, a refused text, a file that cannot be made) leaves the
    // batch limit alone: lifting it would run for ever, writing nothing.
    if (sim.binFileName == nullptr) {
      if (OutputFile* file = OpenNamedDetachFile(sim, text, name)) {
        if (limit != KeepLimit) {
          sim.maxBatches = limit;
        }
        sim.binFileName = static_cast<char*>(std::malloc(name.size() + 1));
        std::memcpy(sim.binFileName, name.c_str(), name.size() + 1);
        sim.binFile = file;
      }
    }
    if (sim.simMgrSocket == socket) {
      sim.simMgrSocket = nullptr;
    }
    delete socket;  // shuts the connection down and closes it
    return Command::Detached;
  }
  default:
    std::cerr << "!! Invalid Response Received by Client " << std::endl;
    std::cerr << "!! Simulation" << std::endl;
    return Command::Handled;
  }
}

}  // namespace

bool SimulatorClass::ListenForSimMgr()
{
  // Until a port listens: no manager could ever connect.
  listenFailed = true;
  if (!RenewListenSocket(listenSocket)) {
    return false;
  }

  // Each port at most once, from `port` upwards, wrapping to 0 (where the
  // kernel chooses a free one).  Listen before announcing: a manager that
  // connects as soon as it reads the line must find the port open.
  bool listening = false;
  for (int tries = 0; tries < PortCount; ++tries) {
    if (listenSocket->Bind(port, listenAddress.c_str())) {
      if (listenSocket->Listen(100)) {
        listening = true;
        break;
      }
      if (ZilvexSocket::LastError() != EADDRINUSE) {
        return false;
      }
      // With SO_REUSEADDR two sockets may bind one port while neither
      // listens; the other one listened first.  A bound socket cannot be
      // bound again: the next port gets a new one.
      if (!RenewListenSocket(listenSocket)) {
        return false;
      }
    } else if (FailsOnEveryPort(ZilvexSocket::LastError())) {
      break;
    }
    port = static_cast<unsigned short>(port + 1);
  }
  if (!listening) {
    std::cerr << "!! No port to wait on for the simulation manager on " << listenAddress
              << std::endl;
    return false;
  }
  port = static_cast<unsigned short>(listenSocket->LocalPort());
  listenFailed = false;
  // The wait for the manager ends within a moment of a stop signal.
  listenSocket->SetStop(StopAsked);

  // A connection that goes away between the poll and the accept must not
  // block the accept.
  listenSocket->NonBlocking(true);
  return true;
}

ZilvexSocket* SimulatorClass::WaitForSimMgrConnection(int timeout)
{
  // A run listens from its start-up on; a simulator that did not, listens
  // now.
  const bool alreadyListening = listenSocket != nullptr && !listenFailed;
  if (!alreadyListening && !ListenForSimMgr()) {
    return nullptr;
  }
  std::cout << "REGISTER:  Port: [" << port << "]" << std::endl;

  ZilvexSocket* connection = new ZilvexSocket(false);
  bool accepted = false;
  const bool limited = timeout != -1;
  int remaining = timeout;
  // A stop signal ends the wait too, within a moment.
  while (runStatus == Running && StopSignals::Received() == 0) {
    if (accepted) {
      return connection;
    }
    if (limited && remaining <= 0) {
      delete connection;
      return nullptr;
    }
    if (listenSocket->Select(acceptTimeout)) {
      listenSocket->Accept(*connection);
      if (connection->sock == ZilvexSocket::InvalidHandle) {
        std::cerr << "!! Failed to accept the simulation manager's connection.  errno="
                  << ZilvexSocket::LastError() << std::endl;
      } else {
        connection->SetSendTimeout(MessageSendLimitMs());
        connection->SetStop(StopAsked);
        SendReply(*this, connection, 255, 1);
        accepted = true;
      }
    }
    if (limited) {
      remaining -= acceptTimeout;
    }
  }
  if (accepted) {
    return connection;
  }
  delete connection;
  return nullptr;
}

void SimulatorClass::ListenToSimMgr(ZilvexSocket* socket)
{
  if (socket->Select(pollTimeout)) {
    HandleCommand(*this, socket);
  } else if (socket->GetErrorString() != nullptr) {
    const int code = errno;
    std::cout << "Error reading socket 'select'... Exiting." << std::endl;
    errno = code;
    ManagerLinkFailed();
  }
}

void SimulatorClass::ListenToSimMgrLoop(ZilvexSocket* socket)
{
  // A stop signal ends it: the poll no longer waits once a stop is asked.
  while (runStatus == Running && StopSignals::Received() == 0) {
    if (socket->Select(pollTimeout)) {
      // After a detach the connection is gone; a peer that has closed its
      // end would keep the socket readable for ever.
      if (HandleCommand(*this, socket) != Command::Handled || runStatus != Running) {
        return;
      }
    } else if (socket->GetErrorString() != nullptr) {
      const int code = errno;
      std::cout << "Error reading socket 'select'... Exiting." << std::endl;
      errno = code;
      ManagerLinkFailed();
      return;
    }
  }
}

void SimulatorClass::ManagerLinkFailed()
{
  const int code = errno;
  runStatus = Stopped;
  if (!linkFailure.empty()) {
    return;
  }
  if (code == EAGAIN || code == EWOULDBLOCK) {
    const int limit = MessageSendLimitMs();
    linkFailure =
        "the manager did not take a whole message within "
        + (limit % 1000 == 0 ? std::to_string(limit / 1000) + " s" : std::to_string(limit) + " ms");
  } else if (code == 0) {
    linkFailure = "the connection was closed";
  } else {
    linkFailure = std::strerror(code);
  }
}
