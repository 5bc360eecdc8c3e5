#pragma once

#include "screens/dialog_layer.hpp"

// The end of a seasonal level: the gifts (eggs) collected, restart, levels, next and share.
class NoelResultLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "You collected";

    static engine::RefPtr<NoelResultLayer> create(EndActions actions);

protected:
    void present() override;

private:
    NoelResultLayer() : DialogLayer(Z_ORDER) {}
    bool init(EndActions actions);

    EndActions _actions;
    bool _sharing = false;
};
