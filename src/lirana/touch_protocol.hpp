#pragma once

namespace Lirana {

// Anything whose touch handling can be switched on and off: elements and the groups that hold them.
class TouchProtocol {
public:
    virtual ~TouchProtocol() = default;
    virtual bool isTouchEnabled() const = 0;
    virtual void setTouchEnabled(bool enabled) = 0;
};

}  // namespace Lirana
