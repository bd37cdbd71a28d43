#ifndef ZILVEX_SIMULATOR_TRACE_TRACEFILEZILVEX_H
#define ZILVEX_SIMULATOR_TRACE_TRACEFILEZILVEX_H

#include "simulator/trace/TraceFile.h"

class BaseStateVariableClass;

// Plain-text trace: a header, a marker at every batch, model states and one
// record per firing.  The detail of the firing records follows the global
// TraceLevel.  Its stream also becomes the target of Traceprintf.
class TraceFileZilvex : public TraceFile {
public:
  TraceFileZilvex();
  explicit TraceFileZilvex(const char* fileName);
  explicit TraceFileZilvex(std::ostream* stream);
  explicit TraceFileZilvex(OutputFile* file);
  ~TraceFileZilvex() override;

  void printHeader(PVModel* pv) override;
  void printFooter() override;
  void printInitialState(BaseModelClass* model, BaseStudyClass* study) override;
  void printState(BaseModelClass* model) override;
  void printState(PVModel* pv) override;
  void printFireAction(BaseActionClass* action, double time) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* action, BaseActionClass* fired) override;
  void newBatch() override;

private:
  void printStateVariableLine(BaseStateVariableClass* sv, const char* indent);
};

#endif  // ZILVEX_SIMULATOR_TRACE_TRACEFILEZILVEX_H
