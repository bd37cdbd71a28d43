#ifndef ZILVEX_SIMULATOR_TRACE_TRACEFILEXML_H
#define ZILVEX_SIMULATOR_TRACE_TRACEFILEXML_H

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "simulator/trace/TraceFile.h"

class BaseStateVariableClass;

// XML trace for an outside trace viewer: the model's processes, variables
// and actions, then the initial state and every firing of the first batch.
// Everything after the first batch is ignored; the trace level plays no part.
class TraceFileXML : public TraceFile {
public:
  // A model whose process was declared, with the state variables it declared.
  using ModelEntry = std::pair<BaseModelClass*, std::vector<BaseStateVariableClass*>>;

  TraceFileXML();
  explicit TraceFileXML(const char* fileName);
  explicit TraceFileXML(std::ostream* stream);
  explicit TraceFileXML(OutputFile* file);
  ~TraceFileXML() override;

  void printHeader(PVModel* pv) override;
  void printFooter() override;
  void printInitialState(BaseModelClass* model, BaseStudyClass* study) override;
  void printState(BaseModelClass* model) override;
  void printState(PVModel* pv) override;
  void printFireAction(BaseActionClass* action, double t) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* action, BaseActionClass* fired) override;
  void newBatch() override;

  bool addState(const char* name);
  bool inUsedStateName(const char* name) const;
  bool addUsedStateName(const char* name, int parentId, int modelId);
  int getModelMap(const char* name, int maxId) const;
  void printHeader(BaseModelClass* model, int parentId);
  void printHeaderInteractions(BaseModelClass* model);

  std::vector<std::string> stateNames;
  std::vector<std::string> usedStateNames;
  std::vector<std::string> declaredActionNames;
  std::vector<std::vector<int>> usedStateModels;
  int batchCount;
  double fireTime;
  // Newest entry first: a walk meets a composed model before its children.
  std::list<ModelEntry> modelMap;

private:
  void writeVar(int processId, const std::string& fullName);
  void writeValue(BaseStateVariableClass* sv);
  void writeClosingTags();

  // The document head (and with it the open Sequence and Trace elements) was
  // written and the closing tags were not.
  bool documentOpen;
};

#endif  // ZILVEX_SIMULATOR_TRACE_TRACEFILEXML_H
