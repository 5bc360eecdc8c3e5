#pragma once

#include <functional>
#include <set>
#include <string>

#include "data/data_value.hpp"

// Reads a behaviour script as the game would and tells what the game would skip without a word: names of
// classes, tasks, conditions and commands it does not know, entries that are not records, prototypes
// that are not there. For the content linter; fields are paths inside the record checked
// ("repeated[0].then.task").
class AiScriptCheck {
public:
    using Report = std::function<void(const std::string& field, const std::string& reason)>;
    using IsPrototype = std::function<bool(const std::string& name)>;

    AiScriptCheck(Report report, IsPrototype isPrototype);

    // The "ai" member of a prototype's "init" record.
    void checkScript(const DataMap& ai, const std::string& at) const;
    void checkTask(const DataMap& task, const std::string& at) const;
    void checkCondition(const std::string& name, const DataMap& parameters, const std::string& at) const;
    // A command record (a checkpoint's Execute).
    void checkCommand(const DataMap& command, const std::string& at) const;

private:
    void checkTaskKeys(int taskClass, const DataMap& task, const std::string& at) const;
    void checkInner(const DataMap& record, const char* key, const std::string& at, bool required) const;
    void checkTaskList(const DataValue& list, const std::string& at) const;
    void checkComponentKind(const DataMap& record, const std::string& at) const;

    Report _report;
    IsPrototype _isPrototype;
    // The names of the script's repeated tasks, which "Lock" targets.
    mutable std::set<std::string> _taskNames;
};
