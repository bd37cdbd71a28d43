/*
 * Fans every trace call out to the added sinks in the order added, giving them the stored reward
 * model, its top model and the study; the argument forms of printHeader and printState do nothing
 * here, so callers use the argument-free ones after addPVModel and addStudy.
 */
#include "simulator/trace/TraceFileContainer.h"

#include <cstdarg>
#include <string>

#include "reward/PVModel.h"

TraceFileContainer::TraceFileContainer() : TraceFile(), study(nullptr), pvModel(nullptr) {}

TraceFileContainer::~TraceFileContainer() = default;

void TraceFileContainer::AddTraceFile(TraceFile* sink)
{
  // Duplicates are not checked: a sink added twice gets each call twice, and RemoveTraceFile takes
  // nothing out.
  traceFiles.push_back(sink);
}

void TraceFileContainer::RemoveTraceFile(TraceFile*) {}

void TraceFileContainer::printHeader()
{
  for (TraceFile* sink : traceFiles) {
    sink->printHeader(pvModel);
  }
}

void TraceFileContainer::printState()
{
  for (TraceFile* sink : traceFiles) {
    sink->printState(pvModel);
  }
}

void TraceFileContainer::printInitialState()
{
  // With no sinks it returns before reading pvModel; a null pvModel hands the sinks a null top
  // model.
  if (traceFiles.empty()) {
    return;
  }
  BaseModelClass* top = pvModel != nullptr ? pvModel->topModel : nullptr;
  for (TraceFile* sink : traceFiles) {
    sink->printInitialState(top, study);
  }
}

void TraceFileContainer::printHeader(PVModel*) {}
void TraceFileContainer::printState(BaseModelClass*) {}
void TraceFileContainer::printState(PVModel*) {}

void TraceFileContainer::printFooter()
{
  for (TraceFile* sink : traceFiles) {
    sink->printFooter();
  }
}

void TraceFileContainer::printFireAction(BaseActionClass* action, double time)
{
  for (TraceFile* sink : traceFiles) {
    sink->printFireAction(action, time);
  }
}

void TraceFileContainer::printPreFireAction(BaseActionClass* action)
{
  for (TraceFile* sink : traceFiles) {
    sink->printPreFireAction(action);
  }
}

void TraceFileContainer::printPostFireAction(BaseActionClass* action, BaseActionClass* fired)
{
  for (TraceFile* sink : traceFiles) {
    sink->printPostFireAction(action, fired);
  }
}

void TraceFileContainer::newBatch()
{
  for (TraceFile* sink : traceFiles) {
    sink->newBatch();
  }
}

int TraceFileContainer::printf(int level, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // Formatted once, the same text goes to every sink through printStr; the length returned is 0
  // when formatting yields nothing.
  std::string text = FormatTraceText(format, args);
  va_end(args);
  for (TraceFile* sink : traceFiles) {
    sink->printStr(level, text.data());
  }
  return static_cast<int>(text.size());
}

void TraceFileContainer::printStr(int level, char* text)
{
  for (TraceFile* sink : traceFiles) {
    sink->printStr(level, text);
  }
}
