#pragma once

#include <memory>

#include "engine/scene/node.hpp"

namespace Lirana {
class ToggleButton;
class TiledButton;
}  // namespace Lirana

// The modal settings panel: music, sounds and vibration switches and the way to the credits. Made
// with `Lirana::ObjectFactory::createWithInit<SettingsLayer>()`.
class SettingsLayer : public engine::Node {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr float SHOW_SECONDS = 0.25f;
    static constexpr float CLOSE_SECONDS = 0.25f;
    static constexpr const char* TITLE_FONT = "Big_Bottom_Cartoon.ttf";

    SettingsLayer();
    ~SettingsLayer() override;

    bool init() override;
    // Adds the panel to the running scene and animates it in.
    void show();
    // Animates it out; it removes itself at the end. Later calls do nothing.
    void close();
    bool isClosing() const;

    void onEnter() override;
    void onExit() override;

    Lirana::ToggleButton* getMusicButton() const;
    Lirana::ToggleButton* getSoundsButton() const;
    Lirana::ToggleButton* getVibrationButton() const;
    Lirana::TiledButton* getCreditsButton() const;
    Lirana::TiledButton* getCloseButton() const;
    engine::Node* getContent() const;

private:
    bool addContent();
    bool addToggles(float frameY);
    void openCredits();
    void onToggled(const char* which, bool on);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};
