/*
 * Holds the run's trace level and output stream, formats trace text whole, and gives TraceFile
 * hooks that do nothing, so each sink overrides only what it reports; setTraceLevel and the
 * default constructor also set the global TraceLevel that Traceprintf filters by.
 */
#include "simulator/trace/TraceFile.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

#include "reward/PVModel.h"

int TraceLevel = 0;
std::ostream* trout = &std::cout;

// Formats into a buffer sized by a first measuring pass, so that no text
// is cut and nothing is overrun.
std::string FormatTraceText(const char* format, va_list args)
{
  va_list measure;
  va_copy(measure, args);
  // A null buffer of size 0 makes vsnprintf only count, and the copy leaves args unread for the
  // real pass: "%d" with 42 measures 2, fills 3 bytes with the terminator, then trims to 2.
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) {
    return std::string();
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

int Traceprintf(int level, const char* format, ...)
{
  if (level > TraceLevel) {
    return 0;
  }
  // "%lld" is the 64-bit conversion of this platform's formatter, so the
  // format is used as it stands.
  va_list args;
  va_start(args, format);
  std::string text = FormatTraceText(format, args);
  va_end(args);
  *trout << text;
  trout->flush();
  // A level-0 text reaches the standard output as well when trout points elsewhere, and only once
  // when trout is the standard output.
  if (level == 0 && trout != &std::cout) {
    std::cout << text;
    std::cout.flush();
  }
  return 0;
}

TraceFile::TraceFile() : traceLevel(1), fileStream(nullptr), out(nullptr)
{
  TraceLevel = 1;
}

TraceFile::TraceFile(const char* fileName) : TraceFile(new OutputFile(fileName)) {}

TraceFile::TraceFile(OutputFile* file) : traceLevel(1), fileStream(file), out(file) {}

TraceFile::TraceFile(std::ostream* stream) : traceLevel(1), fileStream(nullptr), out(stream) {}

TraceFile::~TraceFile()
{
  delete fileStream;
}

void TraceFile::printHeader(PVModel*) {}
void TraceFile::printFooter() {}
void TraceFile::printInitialState(BaseModelClass*, BaseStudyClass*) {}
void TraceFile::printState(BaseModelClass*) {}

void TraceFile::printState(PVModel* pv)
{
  printState(pv != nullptr ? pv->topModel : nullptr);
}

void TraceFile::printFireAction(BaseActionClass*, double) {}
void TraceFile::printPreFireAction(BaseActionClass*) {}
void TraceFile::printPostFireAction(BaseActionClass*, BaseActionClass*) {}
void TraceFile::newBatch() {}

int TraceFile::printf(int, const char*, ...)
{
  return 0;
}

void TraceFile::printStr(int, char*) {}

void TraceFile::setTraceLevel(int level)
{
  traceLevel = level;
  TraceLevel = level;
}
