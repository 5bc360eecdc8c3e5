#pragma once

#include "mirel/components/paper.hpp"
#include "mirel/components/ripple.hpp"

namespace Mirel::Components {

// A paper that answers a touch with a ripple of ink and a faint highlight. Points are in the paper's
// space.
class InkPaper : public Paper {
public:
    static constexpr int RIPPLE_Z = 100;

    static engine::RefPtr<InkPaper> create(const engine::Size& size, bool rounded, const engine::Color3B& color);

    bool init(const engine::Size& size, bool rounded, const engine::Color3B& color) override;
    void setContentSize(const engine::Size& size) override;

    void showTouchRipple(const engine::Vec2& point);
    // A released press keeps its circle, which finishes growing and fades by itself; a press given up
    // loses it at once.
    void hideTouchRipple(bool keepCircle);
    float getRippleRemainingTime() const { return _rippleProtocol ? _rippleProtocol->getRemainingTime() : 0; }
    // Unclipped, the ripple sits in the paper itself just above the clip rectangle.
    void setRippleClipped(bool clipped);
    bool isRippleClipped() const { return _rippleClipped; }

    engine::Node* getRipple() const { return _ripple.get(); }
    RippleProtocol* getRippleProtocol() const { return _rippleProtocol; }
    engine::Sprite* getRippleCircle() const { return _rippleProtocol ? _rippleProtocol->getCircle() : nullptr; }
    engine::Node* getRippleHighlight() const { return _rippleProtocol ? _rippleProtocol->getHighlight() : nullptr; }

protected:
    InkPaper() = default;

private:
    engine::RefPtr<engine::Node> _ripple;
    RippleProtocol* _rippleProtocol = nullptr;  // the ripple node's other face
    bool _rippleClipped = true;
};

}  // namespace Mirel::Components
