#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/data_value.hpp"
#include "engine/scene/node.hpp"

namespace engine {
class Label;
}
namespace Lirana {
class HPagedView;
}

// The modal shop over the preparation screen: coin packs for gems, the one-time social rewards and
// the offers wall, on three pages.
class ShopLayer : public engine::Node {
public:
    enum Page { COINS = 0, FREE_REWARDS = 1, OFFERS_WALL = 2 };
    // Run after every change of the balances.
    using InventoryCallback = std::function<void()>;

    static constexpr int Z_ORDER = 100;
    // On the dialog while it shows or closes; the back key waits for it.
    static constexpr int SHOW_ACTION_TAG = 142393;
    static constexpr int DOT_ACTION_TAG = 123;
    static constexpr float SHOW_SECONDS = 0.25f;
    static constexpr int PACKS_SHOWN = 3;

    static engine::RefPtr<ShopLayer> create(InventoryCallback inventoryChanged, int firstPage);

    ShopLayer();
    ~ShopLayer() override;

    // The caller first adds the layer to the running scene at z 100.
    void show();
    // Animates out, runs `then`, removes itself. Later calls do nothing.
    void close(std::function<void()> then);
    bool isClosing() const;

    void onEnter() override;
    void onExit() override;

    // What the page buttons do.
    void buyCoins(int pack);
    void likeFb();
    void shareFb();
    void shareTw();
    void showTapjoy();
    // The host's offers-wall answer: a map whose "points" arrive as coins on the next frame.
    void onTapjoyCallback(const DataValue& reply);

    engine::Node* getDialog() const;
    Lirana::HPagedView* getPagedView() const;
    // One per page, in page order.
    const std::vector<engine::RefPtr<engine::Node>>& getPageDots() const;
    engine::Node* getCoinHolder() const;
    engine::Label* getCoinLabel() const;

private:
    using engine::Node::init;
    bool init(InventoryCallback inventoryChanged, int firstPage);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};
