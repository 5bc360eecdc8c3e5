#pragma once

#include <functional>

#include "engine/actions/action.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/touch_group.hpp"
#include "lirana/touch_protocol.hpp"

class LevelProperty;

// The preparation's first page: the level's missions as the missions dialog lists them, and the
// next button. Its touch switch is its group's (the next button).
class PrepareMissionsLayer : public engine::Node, public Lirana::TouchProtocol {
public:
    static constexpr const char* TITLE = "Tu-bonus";
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";

    // `panel` is the preparation's design canvas, for its size.
    static engine::RefPtr<PrepareMissionsLayer> create(LevelProperty* level, engine::Node* panel,
                                                       std::function<void()> next);
    // The beat the next and play buttons pulse to, forever.
    static engine::RefPtr<engine::Action> createPulse();

    Lirana::TiledButton* getNextButton() const { return _next.get(); }
    // The missions frame holding the rows ("row0"..).
    engine::Node* getMissionsPanel() const { return _frame.get(); }

    bool isTouchEnabled() const override { return _group->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override { _group->setTouchEnabled(enabled); }

private:
    PrepareMissionsLayer() = default;
    using engine::Node::init;
    bool init(LevelProperty* level, engine::Node* panel, std::function<void()> next);
    void addFrame(const engine::Size& size);

    engine::RefPtr<Lirana::TouchGroup> _group;
    engine::RefPtr<Lirana::TiledButton> _next;
    engine::RefPtr<engine::Node> _frame;
};
