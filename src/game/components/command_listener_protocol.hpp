#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/data_value.hpp"

// Components that answer commands by name; data invokes them by component kind, command name and a
// parameter map (see dispatchCommand).
class CommandListenerProtocol {
public:
    using Handler = std::function<void(const DataMap& parameters)>;

    virtual ~CommandListenerProtocol() = default;

    // Inserts or replaces the handler for the name.
    void addCommandHandler(const std::string& name, Handler handler) {
        if (!_handlers) _handlers = std::make_unique<Handlers>();
        (*_handlers)[name] = std::move(handler);
    }
    void removeCommandHandler(const std::string& name) {
        if (_handlers) _handlers->erase(name);
    }
    // Runs the handler registered under the name; false (and nothing runs) when there is none.
    // The handler runs from a copy: it may replace or clear the handlers while it runs.
    bool runCommand(const std::string& name, const DataMap& parameters) const {
        if (!_handlers) return false;
        auto it = _handlers->find(name);
        if (it == _handlers->end() || !it->second) return false;
        Handler handler = it->second;
        handler(parameters);
        return true;
    }
    bool hasCommandHandler(const std::string& name) const { return _handlers && _handlers->count(name) != 0; }
    // Components forget their handlers when they go back to their pool (the storage stays for the next use).
    void clearCommandHandlers() {
        if (_handlers) _handlers->clear();
    }

private:
    using Handlers = std::map<std::string, Handler>;
    // Out of line: components read every frame keep their hot fields close together.
    std::unique_ptr<Handlers> _handlers;
};
