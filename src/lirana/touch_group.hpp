#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.hpp"
#include "lirana/touch_protocol.hpp"

namespace Lirana {

// A named set of touch-enabled elements switched on and off together. Members are not owned; a member
// that is reference-counted is watched, so one that has gone is skipped instead of touched. A group is
// enabled only while its parent (another group, say) is.
class TouchGroup : public engine::Ref, public TouchProtocol {
public:
    static engine::RefPtr<TouchGroup> create(const std::string& name);

    const std::string& getName() const { return _name; }
    bool isTouchEnabled() const override;
    // Stores the value and hands it to every member.
    void setTouchEnabled(bool enabled) override;

    void addMember(TouchProtocol* member);
    void removeMember(TouchProtocol* member);
    // The members still there, in the order added.
    std::vector<TouchProtocol*> getMembers() const;

    // Not owned; null for none. A parent that would make a cycle is refused.
    void setParent(TouchProtocol* parent);
    TouchProtocol* getParent() const;

private:
    explicit TouchGroup(std::string name) : _name(std::move(name)) {}
    struct Member {
        TouchProtocol* element;
        engine::WeakRef<engine::Ref> alive;  // set when the element is reference-counted
        bool counted;
    };
    static Member watch(TouchProtocol* element);
    static bool isGone(const Member& m) { return m.counted && m.alive.expired(); }

    std::string _name;
    bool _enabled = true;
    std::vector<Member> _members;
    Member _parent{nullptr, {}, false};
};

}  // namespace Lirana
