#pragma once

#include <string>

#include "engine/scene/node.hpp"
#include "lirana/touch_group.hpp"
#include "lirana/touch_protocol.hpp"

// A plain node whose touch switch is a group's: switching it switches every member.
class TouchNode : public engine::Node, public Lirana::TouchProtocol {
public:
    static engine::RefPtr<TouchNode> create(const std::string& name);

    Lirana::TouchGroup* getGroup() const { return _group.get(); }
    bool isTouchEnabled() const override { return _group->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override { _group->setTouchEnabled(enabled); }

private:
    TouchNode() = default;

    engine::RefPtr<Lirana::TouchGroup> _group;
};
