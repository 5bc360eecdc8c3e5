#pragma once

#include <functional>
#include <map>
#include <string>

#include "data/data_value.hpp"

// Components that answer commands by name; data invokes them by component kind, command name and a
// parameter map (see dispatchCommand).
class CommandListenerProtocol {
public:
    using Handler = std::function<void(const DataMap& parameters)>;

    virtual ~CommandListenerProtocol() = default;

    // Inserts or replaces the handler for the name.
    void addCommandHandler(const std::string& name, Handler handler) { _handlers[name] = std::move(handler); }
    void removeCommandHandler(const std::string& name) { _handlers.erase(name); }
    // Runs the handler registered under the name; false (and nothing runs) when there is none.
    // The handler runs from a copy: it may replace or clear the handlers while it runs.
    bool runCommand(const std::string& name, const DataMap& parameters) const {
        auto it = _handlers.find(name);
        if (it == _handlers.end() || !it->second) return false;
        Handler handler = it->second;
        handler(parameters);
        return true;
    }
    bool hasCommandHandler(const std::string& name) const { return _handlers.count(name) != 0; }
    // Components forget their handlers when they go back to their pool.
    void clearCommandHandlers() { _handlers.clear(); }

private:
    std::map<std::string, Handler> _handlers;
};
