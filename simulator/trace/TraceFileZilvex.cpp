/*
 * Writes a human-readable text trace: a starred banner, the experiment name, and model states with
 * one line per state variable leaf. It also writes firing records whose detail follows TraceLevel,
 * and a marker at every batch. Each constructor that takes a destination also points trout at the
 * same stream. The destructor points trout back at standard output while it still refers to that
 * stream. Every public writer does nothing when there is no stream.
 */
#include "simulator/trace/TraceFileZilvex.h"

#include <iostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/List.h"
#include "reward/PVModel.h"
#include "study/BaseStudyClass.h"

namespace {

// Streaming a null char pointer is undefined; an unnamed object prints as
// an empty name.
const char* Text(const char* s)
{
  return s != nullptr ? s : "";
}

const char* const Stars = "**************************************";  // 38

}  // namespace

TraceFileZilvex::TraceFileZilvex() : TraceFile() {}

TraceFileZilvex::TraceFileZilvex(const char* fileName) : TraceFile(fileName)
{
  trout = out;
}

TraceFileZilvex::TraceFileZilvex(std::ostream* stream) : TraceFile(stream)
{
  trout = out;
}

TraceFileZilvex::TraceFileZilvex(OutputFile* file) : TraceFile(file)
{
  trout = out;
}

TraceFileZilvex::~TraceFileZilvex()
{
  // The base deletes the file stream; Traceprintf must not keep writing to
  // it afterwards.
  if (trout == out && out != nullptr) {
    trout = &std::cout;
  }
}

// Prints a line such as "    m1.x = 3": indent, then the prefix and a dot when the prefix is set,
// the name, and the value as printStateVal writes it.
void TraceFileZilvex::printStateVariableLine(BaseStateVariableClass* sv, const char* indent)
{
  *out << indent;
  if (sv->prefix != nullptr && sv->prefix[0] != '\0') {
    *out << sv->prefix << ".";
  }
  *out << Text(sv->name) << " = ";
  sv->printStateVal(out);
  *out << "\n";
}

void TraceFileZilvex::printHeader(PVModel*)
{
  if (out == nullptr)
    return;
  *out << Stars << "\n"
       << "\t\tTRACE"
       << "\n"
       << Stars << std::endl;
}

void TraceFileZilvex::printFooter()
{
  // Nothing more to write; make sure what was written reaches the file.
  if (out == nullptr)
    return;
  out->flush();
}

void TraceFileZilvex::printInitialState(BaseModelClass* model, BaseStudyClass* study)
{
  if (out == nullptr)
    return;
  if (study != nullptr) {
    *out << "Experiment Name: " << Text(study->GetCurrentExpName()) << "\n";
  }
  *out << "Initial Model State:" << std::endl;
  // printState walks the given model and all its descendants.
  printState(model);
}

void TraceFileZilvex::printState(PVModel* pv)
{
  if (out == nullptr)
    return;
  *out << "Model State:" << std::endl;
  // Writes its own heading, then leaves the rest to the base class.
  TraceFile::printState(pv);
}

void TraceFileZilvex::printState(BaseModelClass* model)
{
  if (out == nullptr || model == nullptr)
    return;
  *out << "  Model: (" << model->modelId << ") " << Text(model->name) << "\n";
  // Every model, whatever its type, prints all its local variable leaves, shared or not, and then
  // recurses into its children.
  BaseStateVariableClass** svs = model->GetLocalStateVariables(out);
  if (svs != nullptr) {
    const int count = model->getNumStateVariables();
    for (int i = 0; i < count; ++i) {
      List<BaseStateVariableClass>* leaves = svs[i]->getLeafNodes();
      for (int j = 0; j < leaves->getNumItems(); ++j) {
        printStateVariableLine(leaves->getItem(j), "    ");
      }
      // The leaf list belongs to this caller and is freed once it is printed.
      delete leaves;
    }
  }
  const int children = model->GetNumberOfChildren();
  for (int i = 0; i < children; ++i) {
    printState(model->GetChild(i));
  }
  out->flush();
}

void TraceFileZilvex::printFireAction(BaseActionClass* action, double time)
{
  // Needs TraceLevel 1 or more.
  if (out == nullptr || TraceLevel <= 0)
    return;
  *out << "#### Firing: " << time << "  Action: (" << action->model->modelId << ")"
       << Text(action->model->name) << "->" << Text(action->name) << std::endl;
}

void TraceFileZilvex::printPreFireAction(BaseActionClass* action)
{
  // Needs TraceLevel 2 or more; the variables are taken from the action returned by
  // getPrintedAction, not from action itself.
  if (out == nullptr || TraceLevel <= 1)
    return;
  *out << "Enabling state before action firing:"
       << "\n";
  BaseActionClass* printed = action->getPrintedAction();
  for (int i = 0; i < printed->enablingSVs.getNumItems(); ++i) {
    printStateVariableLine(printed->enablingSVs.getItem(i), "  ");
  }
  out->flush();
}

void TraceFileZilvex::printPostFireAction(BaseActionClass* action, BaseActionClass* fired)
{
  if (out == nullptr || TraceLevel <= 0)
    return;
  *out << "#### After: (" << action->model->modelId << ")" << Text(action->name) << "->"
       << Text(fired->name) << std::endl;
  // Level 1 stops after the After line; level 2 and above also prints the affected variables.
  if (TraceLevel <= 1)
    return;
  *out << "Affected state after firing: "
       << "\n";
  for (int i = 0; i < fired->affectedSVs.getNumItems(); ++i) {
    printStateVariableLine(fired->affectedSVs.getItem(i), "  ");
  }
  out->flush();
}

// Every batch gets a marker; nothing is filtered by batch in this format.
void TraceFileZilvex::newBatch()
{
  if (out == nullptr)
    return;
  *out << "##### NEW BATCH #####" << std::endl;
}
