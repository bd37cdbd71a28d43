#ifndef ZILVEX_SIMULATOR_TRACE_TRACEFILE_H
#define ZILVEX_SIMULATOR_TRACE_TRACEFILE_H

#include <cstdarg>
#include <ostream>
#include <string>

#include "simulator/OutputFile.h"

class BaseActionClass;
class BaseModelClass;
class BaseStudyClass;
class PVModel;

// Trace level of the run: the text trace and Traceprintf filter by it.
extern int TraceLevel;
// Target stream of Traceprintf (the standard output unless a text trace
// points it at its own stream).
extern std::ostream* trout;

// Writes the formatted text to *trout when `level` is not above TraceLevel;
// a level-0 text also reaches the standard output when trout is elsewhere.
// Returns 0.
int Traceprintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The formatted text, whole (a first pass measures it); empty when the
// format yields nothing or fails.
std::string FormatTraceText(const char* format, va_list args);

// Base of every trace sink.  Every hook does nothing here; the sinks
// override the ones they report.
class TraceFile {
public:
  TraceFile();
  explicit TraceFile(const char* fileName);
  explicit TraceFile(std::ostream* stream);
  // Writes into `file`, a stream on a claimed file, which the sink takes.
  explicit TraceFile(OutputFile* file);
  virtual ~TraceFile();

  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  virtual void printHeader(PVModel* pv);
  virtual void printFooter();
  virtual void printInitialState(BaseModelClass* model, BaseStudyClass* study);
  virtual void printState(BaseModelClass* model);
  virtual void printState(PVModel* pv);
  virtual void printFireAction(BaseActionClass* action, double time);
  virtual void printPreFireAction(BaseActionClass* action);
  virtual void printPostFireAction(BaseActionClass* action, BaseActionClass* fired);
  virtual void newBatch();
  virtual int printf(int level, const char* format, ...);
  virtual void printStr(int level, char* text);

  void setTraceLevel(int level);
  int getTraceLevel() const { return traceLevel; }

  int traceLevel;
  OutputFile* fileStream;  // the sink's own file, or null
  std::ostream* out;
};

#endif  // ZILVEX_SIMULATOR_TRACE_TRACEFILE_H
