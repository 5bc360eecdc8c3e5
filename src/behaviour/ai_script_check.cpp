/*
 * Walks a behaviour script or a command record recursively and reports names and shapes it cannot
 * accept, without building anything. checkScript gathers the names of the repeated tasks, then
 * sends the lists and events to checkTask; that tests the class name, and checkTaskKeys follows
 * the keys of that class, which leads back to checkTask for nested tasks and on to checkCondition
 * for tests. Each step carries the path of its record, so a report names the exact spot. A finding
 * in one entry does not stop the walk: its siblings are still checked.
 */
#include "behaviour/ai_script_check.hpp"

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"

using Lirana::ValueMapUtils;

namespace {

const DataIndexManager::EnumHelper& enums() {
    // Filled on the first call and shared by later ones; the second static is there so that init
    // runs exactly once.
    static DataIndexManager::EnumHelper helper;
    static const bool ready = (helper.init(), true);
    (void)ready;
    return helper;
}

// The name is one of the enumeration's own, not merely read as its 0.
template <typename E>
bool known(const std::string& name) {
    const auto& adapter = enums().adapter<E>();
    // A name the enumeration lacks comes back from its value as another name or as none, so the
    // round trip fails. The last test also turns down the enumeration's own name for 0.
    const std::string* back = adapter.getNameByValue(adapter.getValueByName(name));
    return back && *back == name && adapter.getValueByName(name) != E{};
}

// At the top level the path may be empty and the key stands alone: "" and "once" give "once",
// while "once[2]" and "then" give "once[2].then".
std::string path(const std::string& at, const std::string& key) { return at.empty() ? key : at + "." + key; }

const DataValue* member(const DataMap& record, const char* key) { return ValueMapUtils::find(key, record); }

}  // namespace

AiScriptCheck::AiScriptCheck(Report report, IsPrototype isPrototype)
    : _report(std::move(report)), _isPrototype(std::move(isPrototype)) {}

void AiScriptCheck::checkScript(const DataMap& ai, const std::string& at) const {
    const DataValue* name = member(ai, "class");
    if (!name) {
        _report(path(at, "class"), "missing: the entity gets no behaviour and its script never runs");
    } else if (!name->isString() || !known<AiClass>(name->asString())) {
        _report(path(at, "class"), "unknown behaviour class \"" + name->asString() + "\"");
    }
    // The names must be complete before any task is checked: a Lock in "once" may target a task
    // that appears only in "repeated". Clearing first keeps the names of a script checked earlier
    // from counting.
    _taskNames.clear();
    const DataValue* repeated = member(ai, "repeated");
    if (repeated && repeated->isVector()) {
        // Unnamed tasks add an empty string here, which is why checkTaskKeys turns down an empty
        // target separately.
        for (const DataValue& task : repeated->asValueVector())
            if (task.isMap()) _taskNames.insert(ValueMapUtils::tryGetString("taskName", task.asValueMap(), ""));
    }
    for (const char* list : {"once", "repeated"}) {
        const DataValue* tasks = member(ai, list);
        if (tasks) checkTaskList(*tasks, path(at, list));
    }
    for (const char* event : {"onShot", "onStomped", "onTouched", "onCaught"}) {
        const DataValue* task = member(ai, event);
        // Events are optional, so an absent one is not reported.
        if (!task) continue;
        if (task->isMap()) {
            checkTask(task->asValueMap(), path(at, event));
        } else {
            _report(path(at, event), "not a task record");
        }
    }
}

void AiScriptCheck::checkTaskList(const DataValue& list, const std::string& at) const {
    if (!list.isVector()) {
        _report(at, "not a list of tasks");
        return;
    }
    const DataList& tasks = list.asValueVector();
    for (size_t i = 0; i < tasks.size(); ++i) {
        const std::string where = at + "[" + std::to_string(i) + "]";
        if (tasks[i].isMap()) {
            checkTask(tasks[i].asValueMap(), where);
        } else {
            _report(where, "not a task record");
        }
    }
}

void AiScriptCheck::checkTask(const DataMap& task, const std::string& at) const {
    const DataValue* name = member(task, "task");
    if (!name || !name->isString() || !known<AiTaskClass>(name->asString())) {
        _report(path(at, "task"), name ? "unknown task \"" + name->asString() + "\"" : "missing: no task is built");
        // Without a known class there is no telling which keys matter, so nested records are left
        // unread.
        return;
    }
    // The class travels as an int, since the header names no enumeration; checkTaskKeys casts it
    // back.
    checkTaskKeys(static_cast<int>(enums().adapter<AiTaskClass>().getValueByName(name->asString())), task, at);
}

// `required` matters only when the key is absent; a value that is present but not a record is
// reported either way. For an If, "then" is required and "elsethen" is not.
void AiScriptCheck::checkInner(const DataMap& record, const char* key, const std::string& at, bool required) const {
    const DataValue* inner = member(record, key);
    if (!inner) {
        if (required) _report(path(at, key), "missing: the task does nothing");
        return;
    }
    if (inner->isMap()) {
        checkTask(inner->asValueMap(), path(at, key));
    } else {
        _report(path(at, key), "not a task record");
    }
}

void AiScriptCheck::checkComponentKind(const DataMap& record, const std::string& at) const {
    const std::string kind = ValueMapUtils::tryGetString("component", record, "");
    if (!ComponentRegistry::find(kind)) _report(path(at, "component"), "unknown component kind \"" + kind + "\"");
}

// Covers the classes whose keys name a prototype, component or task, or hold nested records. Other
// classes pass without a look at their keys, so a new task class with such keys needs its own case
// here.
void AiScriptCheck::checkTaskKeys(int taskClass, const DataMap& task, const std::string& at) const {
    switch (static_cast<AiTaskClass>(taskClass)) {
        case AiTaskClass::Shoot:
        case AiTaskClass::ReplaceSelf: {
            const char* key = static_cast<AiTaskClass>(taskClass) == AiTaskClass::Shoot ? "prototype" : "with";
            const std::string name = ValueMapUtils::tryGetString(key, task, "");
            if (!_isPrototype(name)) _report(path(at, key), "\"" + name + "\" is no prototype of the index");
            return;
        }
        case AiTaskClass::Command: checkComponentKind(task, at); return;
        case AiTaskClass::Lock: {
            const std::string target = ValueMapUtils::tryGetString("targetTask", task, "");
            if (target.empty() || !_taskNames.count(target))
                _report(path(at, "targetTask"), "no repeated task is named \"" + target + "\"");
            return;
        }
        case AiTaskClass::Delayed: checkInner(task, "innerTask", at, true); return;
        case AiTaskClass::List:
            // A missing list is passed on as a default value, so it goes through the same test as
            // a list of the wrong type.
            checkTaskList(member(task, "list") ? *member(task, "list") : DataValue(), path(at, "list"));
            return;
        case AiTaskClass::If: {
            const DataValue* parameters = member(task, "parameters");
            // Parameters that are absent or not a record are read as empty; for And and Or this
            // gets both sides reported.
            checkCondition(ValueMapUtils::tryGetString("condition", task, ""),
                           parameters && parameters->isMap() ? parameters->asValueMap() : DataMap(),
                           path(at, "condition"));
            checkInner(task, "then", at, true);
            checkInner(task, "elsethen", at, false);
            return;
        }
        default: return;
    }
}

// Recurses through And and Or. From the path "once[0].condition", the name of the first side is
// reported at "once[0].condition.first.condition". An unknown name ends the descent, because its
// parameters have no known meaning.
void AiScriptCheck::checkCondition(const std::string& name, const DataMap& parameters, const std::string& at) const {
    if (!known<AiConditionClass>(name)) {
        _report(at, "unknown condition \"" + name + "\": the test reads false");
        return;
    }
    const AiConditionClass c = enums().adapter<AiConditionClass>().getValueByName(name);
    // Only these two are followed into their parameters; the parameters of other conditions are
    // not checked.
    if (c != AiConditionClass::And && c != AiConditionClass::Or) return;
    for (const char* sideKey : {"first", "second"}) {
        const DataValue* side = member(parameters, sideKey);
        const std::string where = at + "." + sideKey;
        if (!side || !side->isMap()) {
            _report(where, "missing or not a condition record: that side reads false");
            continue;
        }
        const DataValue* inner = member(side->asValueMap(), "parameters");
        checkCondition(ValueMapUtils::tryGetString("condition", side->asValueMap(), ""),
                       inner && inner->isMap() ? inner->asValueMap() : DataMap(), where + ".condition");
    }
}

void AiScriptCheck::checkCommand(const DataMap& command, const std::string& at) const {
    const std::string name = ValueMapUtils::tryGetString("cmd", command, "");
    if (!known<CommandClass>(name)) {
        _report(path(at, "cmd"), "unknown command \"" + name + "\"");
        return;
    }
    if (enums().adapter<CommandClass>().getValueByName(name) == CommandClass::Call) {
        checkComponentKind(command, at);
        return;
    }
    // Any known command other than Call is read as a list whose elements are commands again, so
    // lists may nest and give paths such as "list[1].list[0].cmd".
    const DataValue* list = member(command, "list");
    if (!list || !list->isVector()) {
        _report(path(at, "list"), "not a list of commands");
        return;
    }
    for (size_t i = 0; i < list->asValueVector().size(); ++i) {
        const DataValue& element = list->asValueVector()[i];
        const std::string where = path(at, "list") + "[" + std::to_string(i) + "]";
        if (element.isMap()) {
            checkCommand(element.asValueMap(), where);
        } else {
            _report(where, "not a command record");
        }
    }
}
