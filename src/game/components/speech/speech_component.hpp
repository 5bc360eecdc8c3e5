#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "quenda/component.hpp"

// A speech bubble over the entity (kind "speech"): a short text popping up for a few seconds.
class SpeechComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(SpeechComponent)
public:
    static constexpr const char* KIND = "speech";
    static constexpr const char* FONT = "TwCenMT-Condensed-ExtraBold.ttf";

    static engine::RefPtr<SpeechComponent> create();
    bool init();
    void onIntoPool() override;

    // Reads no keys.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Builds the hidden bubble on the entity's render node; nothing without one.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // The entity's speech component, built and added (entity marked changed) when it has none.
    static SpeechComponent* obtain(Quenda::Entity* entity);

    // Pops the bubble up with the text, holds it `seconds`, then closes it; ignored without a label.
    void show(const std::string& text, float seconds);

    engine::Node* getBubble() const { return _bubble.get(); }
    engine::Label* getLabel() const { return _label.get(); }

private:
    friend class Quenda::Component;
    SpeechComponent() = default;
    void build();
    void clear();

    engine::RefPtr<engine::Node> _bubble;
    engine::RefPtr<engine::Label> _label;
    engine::RefPtr<engine::Sprite> _background;
    float _restHeight = 0;
};
