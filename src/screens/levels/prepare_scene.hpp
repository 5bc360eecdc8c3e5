#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"

class LevelProperty;
class PrepareMissionsLayer;
class PrepareShopLayer;

// Between the level selection and play: the level's missions, then the cabinet where shop items go
// into three slots for the attempt. Buttons and the back key do nothing while a page changes.
class PrepareScene : public engine::Node {
public:
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr float DESIGN_WIDTH = 1140;
    static constexpr float PAGE_SECONDS = 0.5f;

    static engine::RefPtr<engine::Scene> createScene(LevelProperty* level);
    static engine::RefPtr<PrepareScene> create(LevelProperty* level);

    PrepareScene();
    ~PrepareScene() override;

    LevelProperty* getLevel() const;
    // The play side: the next page, or the level from the cabinet.
    void onRightButton();
    // The back side: the missions from the cabinet, or the level selection from the missions.
    void onLeftButton();
    bool isBusy() const;
    // "missions" or "cabinet".
    std::string getPageName() const;

    engine::Node* getPanel() const;
    engine::Node* getStatusHolder() const;
    engine::Label* getCoinLabel() const;
    engine::Label* getGemLabel() const;
    PrepareMissionsLayer* getMissionsPage() const;
    PrepareShopLayer* getShopPage() const;

    void onEnter() override;
    void onExit() override;

    struct Impl;

private:
    using engine::Node::init;
    bool init(LevelProperty* level);

    std::unique_ptr<Impl> _impl;
};
