#pragma once

#include <string>
#include <vector>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"

namespace Quenda {
class Entity;
}

// A command record of data: calls component commands on the entity it is executed with (a checkpoint's
// own entity, Execute). Run while the physics world is locked (inside a contact), it waits for the step's
// end, holding the entity, and then acts only if the entity is still live.
class CommandProtocol : public engine::Ref {
public:
    // "cmd" "Call" or "List"; none for anything else, or for one nested too deep to build.
    static engine::RefPtr<CommandProtocol> createFromData(const DataMap& description);

    void execute(Quenda::Entity* entity);

protected:
    CommandProtocol() = default;
    virtual void perform(Quenda::Entity& entity) = 0;

    friend class CmdList;
};

// Dispatches one command to the entity's component of a kind; unknown kinds, missing components and
// unknown commands do nothing.
class CmdCall : public CommandProtocol {
public:
    CmdCall(std::string component, std::string function, DataMap parameters);

    const std::string& getComponent() const { return _component; }
    const std::string& getFunction() const { return _function; }
    const DataMap& getParameters() const { return _parameters; }

protected:
    void perform(Quenda::Entity& entity) override;

private:
    std::string _component, _function;
    DataMap _parameters;
};

// Executes its records in order; elements that are not maps or name no command were skipped when built.
class CmdList : public CommandProtocol {
public:
    explicit CmdList(std::vector<engine::RefPtr<CommandProtocol>> list) : _list(std::move(list)) {}

    size_t size() const { return _list.size(); }

protected:
    void perform(Quenda::Entity& entity) override;

private:
    std::vector<engine::RefPtr<CommandProtocol>> _list;
};
