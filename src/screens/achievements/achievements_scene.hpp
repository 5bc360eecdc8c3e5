#pragma once

#include <cstddef>
#include <memory>

#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

namespace engine {
class Label;
}
namespace Lirana {
class TiledButton;
class VScrollView;
}  // namespace Lirana

// The achievements list: a row per achievement with its progress bar, and a rocking claim button where
// a tier is reached. Claiming grants the tier's reward (coins and gems slide in on the status frame),
// moves the row to the next tier and saves. Close and back return to the level selection.
class AchievementsScene : public engine::Node {
public:
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr int STATUS_ACTION_TAG = 123;
    static constexpr float SLIDE_SECONDS = 0.5f;
    // The status frame waits this far right of its place, outside the screen.
    static constexpr float STATUS_PARKED = 300;

    static engine::RefPtr<engine::Scene> createScene();

    AchievementsScene();
    ~AchievementsScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    engine::Node* getContainer() const;
    engine::Node* getStatusFrame() const;
    engine::Label* getCoinsLabel() const;
    engine::Label* getGemsLabel() const;
    Lirana::TiledButton* getCloseButton() const;
    Lirana::VScrollView* getList() const;
    // The row of the i-th achievement in catalogue order; null past the end.
    engine::Node* getRow(size_t index) const;
    size_t getRowCount() const;
    // What the row's claim button does; false when the row has nothing to claim or the screen is leaving.
    bool claim(size_t index);
    // What close and back do: the container drops out, then the level selection.
    void leave();
    bool isLeaving() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
