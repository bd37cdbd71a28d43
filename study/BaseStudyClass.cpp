/*
 * Holds what every study shares: experiment names, a textual override of global variables, and
 * virtual hooks with minimal defaults. In the base class, SetGVs only records and logs the
 * experiment, GetGVValue returns null and OverrideGVValue ignores its input. overrideGVs therefore
 * takes effect only through a class that replaces OverrideGVValue. The current experiment's name
 * comes from experimentNames when one is stored for it, and otherwise from generated text in the
 * static buffer.
 */
#include "study/BaseStudyClass.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

char BaseStudyClass::str[128];

BaseStudyClass::BaseStudyClass()
  : gvNames(nullptr), gvTypes(nullptr), pvModel(nullptr), numGVs(0), numExps(0),
    currentExperiment(0), experimentNames()
{
}

BaseStudyClass::~BaseStudyClass()
{
  // Each array holds numGVs texts; the element loop is skipped for a null array, and delete[] on
  // null does nothing.
  if (gvNames != nullptr)
    for (unsigned int i = 0; i < numGVs; i++)
      delete[] gvNames[i];
  if (gvTypes != nullptr)
    for (unsigned int i = 0; i < numGVs; i++)
      delete[] gvTypes[i];
  delete[] gvNames;
  delete[] gvTypes;
}

void BaseStudyClass::init()
{
  gvNames = nullptr;
  gvTypes = nullptr;
  pvModel = nullptr;
  numGVs = 0;
  numExps = 0;
  currentExperiment = 0;
}

const char* BaseStudyClass::GetCurrentExpName() const
{
  // Compared unsigned, so a negative experiment never has a stored name.
  if (static_cast<unsigned int>(currentExperiment) < experimentNames.size())
    return experimentNames[static_cast<unsigned int>(currentExperiment)].c_str();
  return GetExpName(currentExperiment);
}

const char* BaseStudyClass::GetExpName(int i) const
{
  // Numbered in a wider type: the last int experiment is number 2^31.
  std::snprintf(str, sizeof str, "Experiment %lld", static_cast<long long>(i) + 1);
  return str;
}

PVModel* BaseStudyClass::GetPVModel(bool /*expand*/)
{
  return pvModel;
}

void BaseStudyClass::SetGVs(int experiment)
{
  // This is the experiment GetCurrentExpName reports.
  currentExperiment = experiment;
  std::cout << "basestudyclass::SetGVs(" << experiment << ")" << std::endl;
}

void BaseStudyClass::PrintGlobalValues(int /*experiment*/) {}

void* BaseStudyClass::GetGVValue(char* /*name*/)
{
  return nullptr;
}

void BaseStudyClass::OverrideGVValue(char* /*name*/, void* /*value*/) {}

namespace {

// Splits on colons; a run of colons is one separator and empty fields vanish.
class FieldReader {
public:
  explicit FieldReader(const std::string& text) : text_(text), pos_(0) {}

  bool next(std::string& field)
  {
    // Example: "::a::b:" yields "a", then "b", then false; leading, repeated and trailing colons
    // never produce an empty field.
    while (pos_ < text_.size() && text_[pos_] == ':')
      pos_++;
    if (pos_ >= text_.size())
      return false;
    std::size_t end = text_.find(':', pos_);
    if (end == std::string::npos)
      end = text_.size();
    field = text_.substr(pos_, end - pos_);
    // pos_ is left on the colon, which the next call skips.
    pos_ = end;
    return true;
  }

private:
  std::string text_;
  std::size_t pos_;
};

}  // namespace

void BaseStudyClass::overrideGVs(const char* text)
{
  if (text == nullptr)
    return;
  FieldReader reader{std::string(text)};
  std::string typeField;
  std::string nameField;
  std::string valueField;
  // Example: "d:rate:2.5:i:n:0x10" passes the double 2.5 for rate and the int 16 for n, because %i
  // accepts hexadecimal and octal prefixes.
  while (reader.next(typeField)) {
    // next never yields an empty field, so there is a first character; only that character selects
    // the type, so "double" acts as 'd'.
    char type = typeField[0];
    // An incomplete final triple stops processing; the triples before it have already been
    // applied.
    if (!reader.next(nameField) || !reader.next(valueField)) {
      std::cout << "Not enough double override tokens" << std::flush;
      return;
    }
    // The name is handed over as data; a value that does not convert leaves
    // the type's zero value.
    char* name = nameField.data();
    const char* value = valueField.c_str();
    switch (type) {
    case 'b': {
      short s = 0;
      std::sscanf(value, "%hi", &s);
      // Any nonzero number gives true.
      bool b = s != 0;
      OverrideGVValue(name, &b);
      break;
    }
    case 'c': {
      char c = 0;
      // Only the first character of the value is used.
      std::sscanf(value, "%c", &c);
      OverrideGVValue(name, &c);
      break;
    }
    case 'd': {
      double d = 0.0;
      std::sscanf(value, "%lf", &d);
      OverrideGVValue(name, &d);
      break;
    }
    case 'f': {
      float f = 0.0f;
      std::sscanf(value, "%f", &f);
      OverrideGVValue(name, &f);
      break;
    }
    case 'i': {
      int i = 0;
      std::sscanf(value, "%i", &i);
      OverrideGVValue(name, &i);
      break;
    }
    case 'l': {
      long l = 0;
      std::sscanf(value, "%li", &l);
      // Read as long, then narrowed to 32 bits before being passed on.
      std::int32_t l32 = static_cast<std::int32_t>(l);
      OverrideGVValue(name, &l32);
      break;
    }
    case 's': {
      short s = 0;
      std::sscanf(value, "%hi", &s);
      OverrideGVValue(name, &s);
      break;
    }
    default:
      // The unknown triple is skipped and parsing continues with the next field.
      std::cout << "Type " << type << " not recognized\n" << std::flush;
      break;
    }
  }
}
