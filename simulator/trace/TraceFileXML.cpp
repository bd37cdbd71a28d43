/*
 * Writes a trace of a model run as an XML document for a trace viewer. printHeader(PVModel*) walks
 * the model tree once. It declares one Process per model with its actions and variables, and
 * records in modelMap which model declared which variable. printHeaderInteractions then uses that
 * map and the used-name lists to write the actions that touch variables of other processes.
 * batchCount starts at -1, so the header can be written only before the first newBatch; the
 * initial state and each firing are written only while batchCount is 0. The second newBatch closes
 * the document, and printFooter closes it instead when the run never gets that far.
 */
#include "simulator/trace/TraceFileXML.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/List.h"
#include "reward/PVModel.h"
#include "study/BaseStudyClass.h"

namespace {

// Visits, in order, the leaves of the first `count` state variables whose
// shared flag equals `shared`; the leaf lists are the caller's to free.
template <class Visit>
void ForEachLeaf(BaseStateVariableClass** svs, int count, bool shared, Visit visit)
{
  for (int i = 0; i < count; ++i) {
    List<BaseStateVariableClass>* leaves = svs[i]->getLeafNodes();
    for (int j = 0; j < leaves->getNumItems(); ++j) {
      BaseStateVariableClass* leaf = leaves->getItem(j);
      // Callers ask for the non-shared leaves of a type 1 model or the shared leaves of any other
      // model; leaves with the other flag are skipped.
      if (leaf->getShared() == shared)
        visit(leaf);
    }
    delete leaves;
  }
}

// Prefix, "." and name, or the name alone when the prefix is empty.
std::string FullName(const BaseStateVariableClass* sv)
{
  // Example: prefix "m1" and name "x" give "m1.x"; a null prefix gives just "x".
  std::string full;
  if (sv->prefix != nullptr && sv->prefix[0] != '\0') {
    full = sv->prefix;
    full += '.';
  }
  if (sv->name != nullptr)
    full += sv->name;
  return full;
}

// Names and values go into attribute values; the markup characters among
// them are replaced so that the document stays well-formed.
std::string Escaped(const char* text)
{
  std::string result;
  if (text == nullptr)
    return result;
  // Example: a<b becomes a&lt;b. Apostrophes pass unchanged, because every attribute written in
  // this file is delimited by double quotes.
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
    case '&':
      result += "&amp;";
      break;
    case '<':
      result += "&lt;";
      break;
    case '>':
      result += "&gt;";
      break;
    case '"':
      result += "&quot;";
      break;
    default:
      result += *p;
      break;
    }
  }
  return result;
}

std::string Escaped(const std::string& text)
{
  return Escaped(text.c_str());
}

bool Contains(const std::vector<std::string>& names, const char* name)
{
  // Compares text, not pointers, because std::string == const char* compares characters; a null
  // name is never found.
  return name != nullptr && std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// batchCount -1 allows only the header; the first newBatch moves it to 0, the one batch that is
// traced.
TraceFileXML::TraceFileXML() : TraceFile(), batchCount(-1), fireTime(0.0), documentOpen(false) {}

TraceFileXML::TraceFileXML(const char* fileName)
  : TraceFile(fileName), batchCount(-1), fireTime(0.0), documentOpen(false)
{
}

TraceFileXML::TraceFileXML(std::ostream* stream)
  : TraceFile(stream), batchCount(-1), fireTime(0.0), documentOpen(false)
{
}

TraceFileXML::TraceFileXML(OutputFile* file)
  : TraceFile(file), batchCount(-1), fireTime(0.0), documentOpen(false)
{
}

TraceFileXML::~TraceFileXML() = default;

bool TraceFileXML::addState(const char* name)
{
  // Keeps stateNames free of duplicates; a null or already listed name returns false.
  if (name == nullptr || Contains(stateNames, name))
    return false;
  stateNames.emplace_back(name);
  return true;
}

bool TraceFileXML::inUsedStateName(const char* name) const
{
  return Contains(usedStateNames, name);
}

bool TraceFileXML::addUsedStateName(const char* name, int parentId, int modelId)
{
  if (name == nullptr)
    return false;
  for (size_t i = 0; i < usedStateNames.size(); ++i) {
    // A name is refused when an earlier entry with that name was stored with a model id no greater
    // than parentId. Example: "s" stored for model 2 is refused again with parentId 3 (2 <= 3) but
    // accepted with parentId 1, which adds a second "s" entry.
    if (usedStateNames[i] == name && usedStateModels[i].front() <= parentId) {
      return false;
    }
  }
  usedStateNames.emplace_back(name);
  // One single-element vector per accepted name keeps usedStateModels index-aligned with
  // usedStateNames.
  usedStateModels.push_back(std::vector<int>{modelId});
  return true;
}

int TraceFileXML::getModelMap(const char* name, int maxId) const
{
  if (name == nullptr)
    return -1;
  for (const ModelEntry& entry : modelMap) {
    // Models with a larger id are skipped, so a lookup for model 3 never resolves to model 4 or
    // above. The first matching entry in list order wins, and -1 means no match.
    if (entry.first->modelId > maxId)
      continue;
    for (const BaseStateVariableClass* sv : entry.second) {
      if (FullName(sv) == name)
        return entry.first->modelId;
    }
  }
  return -1;
}

void TraceFileXML::writeVar(int processId, const std::string& fullName)
{
  // The id joins "p", the process number and the escaped name. "m1.x" declared by processes 2 and
  // 5 gives "p2m1.x" and "p5m1.x", and the V records later build ids the same way to refer back to
  // them.
  const std::string escaped = Escaped(fullName);
  *out << "<Var id=\""
       << "p" << processId << escaped << "\" name=\"" << escaped << "\" />"
       << "\n";
}

void TraceFileXML::writeValue(BaseStateVariableClass* sv)
{
  // Written through a stream of the same format so that a character value
  // can be escaped like any other attribute text.
  std::ostringstream value;
  value.copyfmt(*out);
  sv->printStateVal(&value);
  *out << Escaped(value.str());
}

void TraceFileXML::writeClosingTags()
{
  *out << "</Sequence>"
       << "\n"
       << "</Trace>" << std::endl;
  // Cleared so that printFooter does not close a document that newBatch already closed.
  documentOpen = false;
}

void TraceFileXML::printHeader(PVModel* pv)
{
  // With no stream or no top model nothing is written and documentOpen stays false, so printFooter
  // writes no closing tags either.
  if (batchCount != -1 || out == nullptr || pv == nullptr || pv->topModel == nullptr)
    return;
  BaseModelClass* top = pv->topModel;
  *out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
       << "\n"
       << "<!DOCTYPE Trace"
       << "\n"
       << "  SYSTEM \"http://www.example.org/home/Dorvat/jMSCVis_trace.dtd\">"
       << "\n"
       << "<Trace model=\"Example_Zilvex\" generator=\"manually_generated\" >"
       << "\n"
       << "<Comment> Purpose of this trace: demonstration </Comment>"
       << "\n"
       << "<!-- TESTING declaration of processes -->"
       << "\n"
       << "<!-- Trace file of model Example_Zilvex -->"
       << "\n";
  // Declarations come first because they fill modelMap, usedStateNames and declaredActionNames,
  // which printHeaderInteractions reads. The top model is passed as its own parent.
  printHeader(top, top->modelId);
  *out << "<Interactions>"
       << "\n";
  printHeaderInteractions(top);
  *out << "</Interactions>"
       << "\n"
       << "<!-- process sequence -->"
       << "\n"
       << "<Sequence type=\"StateActionType\">" << std::endl;
  // From here the Sequence element stays open to receive the state and action records.
  documentOpen = true;
}

void TraceFileXML::printHeader(BaseModelClass* model, int parentId)
{
  if (batchCount != -1 || out == nullptr || model == nullptr)
    return;
  std::vector<BaseStateVariableClass*> declared;
  const int id = model->modelId;
  // Type 1 models declare their actions and non-shared variables. Any other type declares its
  // shared variables and then recurses into its children. A type 1 process name gets the id
  // appended: "Node" with id 3 gives "Node3".
  if (model->GetModelType() == 1) {
    *out << "<Process id=\""
         << "p" << id << "\" name=\"" << Escaped(model->name) << id << "\" >"
         << "\n";
    model->SetParentId(parentId);
    for (int i = 0; i < model->NumActions; ++i) {
      BaseActionClass* action = model->actions[i];
      bool touchesShared = false;
      // Stops at the first affected variable already listed as a used shared name. A composed
      // model records its shared names before visiting its children, so those names are known when
      // a child's actions are checked here.
      for (int j = 0; j < action->affectedSVs.getNumItems() && !touchesShared; ++j) {
        touchesShared = Contains(usedStateNames, FullName(action->affectedSVs.getItem(j)).c_str());
      }
      // Skipped actions are not in declaredActionNames, which is how printHeaderInteractions picks
      // them up.
      if (touchesShared)
        continue;
      declaredActionNames.emplace_back(action->name != nullptr ? action->name : "");
      *out << "<Action id=\""
           << "a" << action->actionId << "\" name=\"" << Escaped(action->name) << "\" />"
           << "\n";
    }
    BaseStateVariableClass** svs = model->GetLocalStateVariables(out);
    if (svs != nullptr) {
      // Each declared leaf is also kept in declared, so it is entered into modelMap for this
      // model.
      ForEachLeaf(svs, model->getNumStateVariables(), false, [&](BaseStateVariableClass* leaf) {
        declared.push_back(leaf);
        writeVar(id, FullName(leaf));
      });
    }
    *out << "</Process>"
         << "\n";
  } else {
    *out << "<Process id=\""
         << "p" << id << "\" name=\"" << Escaped(model->name) << "\" >"
         << "\n";
    model->SetParentId(parentId);
    BaseStateVariableClass** shared = model->GetSharedStateVariables();
    if (shared != nullptr && model->NumSharedStateVariables > 0) {
      ForEachLeaf(shared, model->NumSharedStateVariables, true, [&](BaseStateVariableClass* leaf) {
        const std::string full = FullName(leaf);
        // A name refused by addUsedStateName gets no Var line and is not entered into modelMap for
        // this model.
        if (addUsedStateName(full.c_str(), parentId, id)) {
          declared.push_back(leaf);
          writeVar(id, full);
        }
      });
    }
    *out << "</Process>"
         << "\n";
    // Children are declared after this model's closing Process tag, so the processes appear side
    // by side in the document rather than nested.
    const int children = model->GetNumberOfChildren();
    for (int i = 0; i < children; ++i) {
      printHeader(model->GetChild(i), id);
    }
  }
  // Entered after the children, so this model precedes them in the list. declared holds only the
  // variables this call wrote a Var for.
  modelMap.emplace_front(model, std::move(declared));
  out->flush();
}

void TraceFileXML::printHeaderInteractions(BaseModelClass* model)
{
  if (out == nullptr || model == nullptr)
    return;
  // Recurses through composed models down to type 1 models, whose actions are the ones examined.
  if (model->GetModelType() == 1) {
    std::vector<int> touched;
    auto touch = [&touched](int n) {
      if (std::find(touched.begin(), touched.end(), n) == touched.end())
        touched.push_back(n);
    };
    for (int i = 0; i < model->NumActions; ++i) {
      BaseActionClass* action = model->actions[i];
      bool interacts = false;
      // Only actions that printHeader left undeclared can interact; declared actions never enter
      // the inner loop.
      if (!Contains(declaredActionNames, action->name != nullptr ? action->name : "")) {
        for (int j = 0; j < action->affectedSVs.getNumItems(); ++j) {
          const std::string full = FullName(action->affectedSVs.getItem(j));
          if (!inUsedStateName(full.c_str()))
            continue;
          // Bounded by this model's id, so only a declaring model numbered no higher than this one
          // counts.
          const int m = getModelMap(full.c_str(), model->modelId);
          if (m != -1) {
            touch(m);
            interacts = true;
          }
        }
      }
      if (interacts) {
        // The own model is added after the models found, unless it is already among them. Example:
        // an action of model 4 whose variables resolve to model 1 writes Touch p1, then p4.
        touch(model->modelId);
        *out << "<Undiraction id=\""
             << "a" << action->actionId << "\" name=\"" << Escaped(action->name) << "\">"
             << std::endl;
        for (int n : touched) {
          *out << "<Touch>"
               << "p" << n << "</Touch>";
        }
        *out << "</Undiraction>"
             << "\n";
        // Emptied after each action so that the next Undiraction lists only its own models.
        touched.clear();
      }
    }
  } else {
    const int children = model->GetNumberOfChildren();
    for (int i = 0; i < children; ++i) {
      printHeaderInteractions(model->GetChild(i));
    }
  }
  out->flush();
}

void TraceFileXML::printFooter()
{
  // A run that ends inside its first batch (or before it) still leaves a
  // complete document.
  if (out == nullptr)
    return;
  // A batchCount of 1 or more means newBatch has already written the closing tags.
  if (documentOpen && batchCount < 1) {
    writeClosingTags();
  }
  out->flush();
}

void TraceFileXML::printInitialState(BaseModelClass* model, BaseStudyClass* study)
{
  // Only in the traced batch, after exactly one newBatch.
  if (batchCount != 0 || out == nullptr)
    return;
  if (study != nullptr) {
    *out << "<Experiment name=\"" << Escaped(study->GetCurrentExpName()) << "\"/>"
         << "\n";
  }
  *out << "<S>"
       << "\n";
  printState(model);
  *out << "</S>"
       << "\n";
  // Emptied once the initial state is written; within this file only addState fills it.
  stateNames.clear();
  out->flush();
}

void TraceFileXML::printState(BaseModelClass* model)
{
  if (batchCount != 0 || out == nullptr || model == nullptr)
    return;
  // Local leaves are attributed to the model itself. Shared leaves go to whatever model
  // getModelMap finds with an id no larger than this one, as in the Var declarations.
  if (model->GetModelType() == 1) {
    BaseStateVariableClass** svs = model->GetLocalStateVariables(out);
    if (svs != nullptr) {
      ForEachLeaf(svs, model->getNumStateVariables(), false, [&](BaseStateVariableClass* leaf) {
        *out << "<V id=\""
             << "p" << model->modelId << Escaped(FullName(leaf)) << "\" val=\"";
        writeValue(leaf);
        *out << "\" />"
             << "\n";
      });
    }
  } else {
    BaseStateVariableClass** shared = model->GetSharedStateVariables();
    if (shared != nullptr && model->NumSharedStateVariables > 0) {
      ForEachLeaf(shared, model->NumSharedStateVariables, true, [&](BaseStateVariableClass* leaf) {
        const std::string full = FullName(leaf);
        *out << "<V id=\""
             << "p" << getModelMap(full.c_str(), model->modelId) << Escaped(full) << "\" val=\"";
        writeValue(leaf);
        *out << "\" />"
             << "\n";
      });
    }
    const int children = model->GetNumberOfChildren();
    for (int i = 0; i < children; ++i) {
      printState(model->GetChild(i));
    }
  }
  out->flush();
}

// The PV-model overload writes nothing in this format.
void TraceFileXML::printState(PVModel*) {}

void TraceFileXML::printFireAction(BaseActionClass*, double t)
{
  if (batchCount != 0)
    return;
  // Only the time is kept. The A record is written once the firing is done, by
  // printPostFireAction, which takes its t attribute from here.
  fireTime = t;
}

void TraceFileXML::printPreFireAction(BaseActionClass*) {}

void TraceFileXML::printPostFireAction(BaseActionClass* action, BaseActionClass* fired)
{
  // Written for every firing of the traced batch, with the time saved by the preceding
  // printFireAction.
  if (batchCount != 0 || out == nullptr)
    return;
  *out << "<A id=\""
       << "a" << fired->actionId << "\" t=\"" << fireTime << "\">"
       << "\n";
  const int ownId = action->model->modelId;
  for (int i = 0; i < fired->affectedSVs.getNumItems(); ++i) {
    BaseStateVariableClass* sv = fired->affectedSVs.getItem(i);
    const std::string full = FullName(sv);
    // Local variables belong to the owning model. Shared ones are resolved through modelMap,
    // bounded by the owner's id, so each id matches its Var declaration.
    const int processId = sv->getShared() ? getModelMap(full.c_str(), ownId) : ownId;
    *out << "  <V id=\""
         << "p" << processId << Escaped(full) << "\"  val=\"";
    writeValue(sv);
    *out << "\" />"
         << "\n";
  }
  *out << "</A>" << std::endl;
}

void TraceFileXML::newBatch()
{
  // Only the first batches matter: the count stops at its largest value
  // rather than wrapping back to them after years of batches.
  if (batchCount < INT_MAX) {
    ++batchCount;
  }
  // The second call moves the count to 1 and closes the document. Later records are then dropped
  // by the batchCount != 0 checks.
  if (batchCount == 1 && out != nullptr) {
    writeClosingTags();
  }
}
