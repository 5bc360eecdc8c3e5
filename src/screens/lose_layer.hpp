#pragma once

#include "screens/dialog_layer.hpp"

// The attempt is lost: restart, or the level selection (also the back key).
class LoseLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "R.I.P";

    static engine::RefPtr<LoseLayer> create(EndActions actions);

    void onEnter() override;

protected:
    void present() override;

private:
    LoseLayer() : DialogLayer(Z_ORDER) {}
    bool init(EndActions actions);
    void addHero(engine::Node& panel);
};
