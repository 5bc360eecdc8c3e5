#pragma once

#include <string>
#include <vector>

#include "app/scene_factory.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

// The loading screen between two screens: fades in, swaps sprite sheets and image groups once the
// fade has finished, and on the next action step builds the next screen and fades over to it.
class InterScene : public engine::Scene {
public:
    static constexpr const char* ICON = "ico-loading0.png";
    static constexpr float FADE_IN = 0.2f;
    static constexpr float FADE_OUT = 0.1f;
    static constexpr float ICON_ENTRY = 0.2f;

    // Replaces the running scene by a loading scene that switches the resources, then shows the
    // scene the factory builds.
    static void run(SceneFactory factory, std::vector<std::string> sheetsToLoad,
                    std::vector<std::string> sheetsToUnload, std::string imageGroup);
    // Only the loading screen and the fades; no resource changes.
    static void run(SceneFactory factory);

    static engine::RefPtr<InterScene> create(SceneFactory factory, std::vector<std::string> sheetsToLoad,
                                             std::vector<std::string> sheetsToUnload, std::string imageGroup);

    // The switch itself, shared with the splash: an image group empties the image catalogue first
    // and is loaded after the sheets.
    static void switchResources(const std::vector<std::string>& sheetsToLoad,
                                const std::vector<std::string>& sheetsToUnload, const std::string& imageGroup);

    // The kind of screen now shown: what a loading scene falls back to when its factory builds none.
    static void setShownScreen(SceneFactory factory, std::string imageGroup);
    static void resetShownScreen();

    engine::Sprite* getIcon() const { return _icon.get(); }
    bool hasSwitchedResources() const { return _switched; }

    void onEnterTransitionDidFinish() override;

private:
    InterScene() = default;
    bool initWith(SceneFactory factory, std::vector<std::string> sheetsToLoad, std::vector<std::string> sheetsToUnload,
                  std::string imageGroup);
    void showNext();
    void fallBack();

    SceneFactory _factory;
    std::vector<std::string> _load;
    std::vector<std::string> _unload;
    std::string _group;
    // What was shown when this loading scene was made.
    SceneFactory _previousFactory;
    std::string _previousGroup;
    engine::RefPtr<engine::Sprite> _icon;
    bool _switched = false;
};
