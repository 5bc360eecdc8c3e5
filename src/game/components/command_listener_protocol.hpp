#pragma once

#include <functional>
#include <map>
#include <string>

#include "data/data_value.hpp"

// Components that answer commands by name; data invokes them with a parameter map.
class CommandListenerProtocol {
public:
    using Handler = std::function<void(const DataMap& parameters)>;

    virtual ~CommandListenerProtocol() = default;

    // Inserts or replaces the handler for the name.
    void addCommandHandler(const std::string& name, Handler handler) { _handlers[name] = std::move(handler); }
    // Runs the handler registered under the name; false (and nothing runs) when there is none.
    bool runCommand(const std::string& name, const DataMap& parameters) const {
        auto it = _handlers.find(name);
        if (it == _handlers.end() || !it->second) return false;
        Handler handler = it->second;  // a handler may replace itself while it runs
        handler(parameters);
        return true;
    }
    bool hasCommandHandler(const std::string& name) const { return _handlers.count(name) != 0; }
    void clearCommandHandlers() { _handlers.clear(); }

private:
    std::map<std::string, Handler> _handlers;
};
