// Costs of the scene graph and actions per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/actions/action_manager.hpp"
#include "engine/core/director.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

using namespace engine;

namespace {

// Takes whatever is drawn and does nothing with it (plain nodes draw nothing).
class SinkRenderer : public Renderer {
public:
    void drawQuad(const QuadCommand&) override {}
    void drawTriangles(const TrianglesCommand&) override {}
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
};

// The values depend on `i` alone, so two trees built with the same count are identical. Scale runs
// from 1.00 to 1.06, and rotation is zero only where `i` is a multiple of 360.
void place(Node& n, int i) {
    n.setPosition(static_cast<float>(i % 97), static_cast<float>(i % 89));
    n.setRotation(static_cast<float>(i % 360));
    n.setScale(1.0f + static_cast<float>(i % 7) * 0.01f);
    n.setContentSize(Size(10, 10));
    n.setAnchorPoint(Vec2(0.5f, 0.5f));
}

// A root with 10 children and 100 grandchildren; the rest of `count` shared out among the grandchildren,
// each one's children made together as a screen would make them.
RefPtr<Node> buildTree(int count) {
    // The root is not included in `made`, so a tree for 10000 holds 10001 nodes.
    auto root = Node::create();
    std::vector<Node*> level2;
    int made = 0;
    for (int a = 0; a < 10 && made < count; ++a, ++made) {
        auto n1 = Node::create();
        place(*n1, made);
        root->addChild(n1);
        // `made` does not yet include the current child, which the outer loop counts only when it
        // advances; the + 1 allows for it and keeps the total from passing `count`.
        for (int b = 0; b < 10 && made + 1 < count; ++b, ++made) {
            auto n2 = Node::create();
            place(*n2, made);
            n1->addChild(n2);
            level2.push_back(n2.get());
        }
    }
    const int rest = count - made;
    // With a count of 10000, 110 nodes exist by now and 9890 remain for 100 grandchildren: 98
    // each, and one more for the first 90. If there are no grandchildren the body never runs, so
    // the division by their number is never reached.
    for (size_t p = 0; p < level2.size(); ++p) {
        int share =
            rest / static_cast<int>(level2.size()) + (static_cast<int>(p) < rest % static_cast<int>(level2.size()));
        for (int i = 0; i < share; ++i, ++made) {
            auto n3 = Node::create();
            place(*n3, made);
            level2[p]->addChild(n3);
        }
    }
    return root;
}

void BM_NodeVisit(benchmark::State& state) {
    auto root = buildTree(static_cast<int>(state.range(0)));
    SinkRenderer renderer;
    for (auto _ : state) {
        root->visit(renderer, VisitState{});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodeVisit)->Arg(10000);

// The limit: the same products of affine transforms over a flat array, parents before children.
void BM_RawTransforms(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto root = buildTree(count);
    std::vector<AffineTransform> local, world;
    std::vector<int> parent;
    // The list grows while it is walked, breadth first, so a node's index is always higher than
    // its parent's. The root's parent is -1.
    std::vector<std::pair<Node*, int>> todo{{root.get(), -1}};
    for (size_t k = 0; k < todo.size(); ++k) {
        // Copied out rather than referenced, because `emplace_back` below may move the vector's
        // storage.
        auto [node, up] = todo[k];
        local.push_back(node->getNodeToParentTransform());
        parent.push_back(up);
        for (const auto& c : node->getChildren()) todo.emplace_back(c.get(), static_cast<int>(k));
    }
    world.resize(local.size());
    float sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < local.size(); ++i) {
            // The parent's entry was already written in this pass, since parents come first in the
            // array.
            world[i] = parent[i] < 0 ? local[i] : world[static_cast<size_t>(parent[i])].concat(local[i]);
            sum += world[i].tx;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawTransforms)->Arg(10000);

void BM_ActionStep(benchmark::State& state) {
    // Starts from a new director, so the action manager holds nothing left by an earlier run.
    Director::freeInstance();
    Director* director = Director::getInstance();
    auto scene = Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < state.range(0); ++i) {
        auto n = Node::create();
        // At 1/60 s a step the move alone needs 60 million updates, so the sequence stays in its
        // first action and the fade is not reached.
        scene->addChild(n);
        // Long enough never to finish while measured.
        n->runAction(Sequence::create(MoveBy::create(1e6f, Vec2(100, 50)), FadeTo::create(1e6f, 0)));
    }
    ActionManager* actions = director->getActionManager();
    // Updates the action manager directly, which keeps drawing and the rest of a director's frame
    // out of the figure.
    for (auto _ : state) actions->update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Director::freeInstance();
}
BENCHMARK(BM_ActionStep)->Arg(10000);

}  // namespace
