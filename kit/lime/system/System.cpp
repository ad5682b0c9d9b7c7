/*
 * Keeps the table of entry points and the argument list in function-local statics, so each is
 * built on first use, whatever the static initialization order. The one-argument __parseArguments
 * passes the stored arguments to the two-argument overload.
 */
#include "lime/system/System.h"

namespace lime::system {
namespace {
std::map<std::string, System::EntryPoint>& entryTable() {
  static std::map<std::string, System::EntryPoint> table;
  return table;
}
std::vector<std::string>& argumentList() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

// Registering a name again replaces the earlier entry point.
void System::__registerEntryPoint(const std::string& name, EntryPoint entry) { entryTable()[name] = std::move(entry); }

const std::map<std::string, System::EntryPoint>& System::entryPoints() { return entryTable(); }

void System::setArguments(std::vector<std::string> arguments) { argumentList() = std::move(arguments); }

const std::vector<std::string>& System::arguments() { return argumentList(); }

void System::__parseArguments(runtime::Dynamic& attributes) { __parseArguments(attributes, arguments()); }

}  // namespace lime::system
