/*
 * Checks how a portal's faces, blocking flag and partner name are read from a record and an
 * instance record. Faces and blocking are settled while the component is inflated; the partner
 * name is set afterwards by the static `initPrototype`, so its case inflates an empty record and
 * makes that call by hand.
 */
#include "game/components/portal/portal_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using PortalComponentTest = ComponentRecordTest;

// Combines the faces with a bitwise or into the mask form that `getEntryFaces` returns; an empty
// list gives 0.
int faces(std::initializer_list<PortalFace> list) {
    int bits = 0;
    for (PortalFace f : list) bits |= static_cast<int>(f);
    return bits;
}

TEST_F(PortalComponentTest, FacesAndBlockingFromTheRecordAndTheInstanceWins) {
    struct Case {
        const char* label;
        const char* record;
        const char* instance;
        int entry;
        PortalFace exit;
        bool blocked;
    };
    // `Inside` adds no bit to the mask expected in the second row. The third passes
    // `portal_blocked` as text, which must still read as false.
    const Case cases[] = {
        {"defaults", R"({})", "", 0, PortalFace::None, false},
        {"record", R"({"in": "Left|Top|Inside", "out": "Right", "blocked": true})", "",
         faces({PortalFace::Left, PortalFace::Top}), PortalFace::Right, true},
        {"instance wins", R"({"in": "Left", "out": "Right", "blocked": true})",
         R"({"portal_in": "Bottom", "portal_out": "Top", "portal_blocked": "false"})", faces({PortalFace::Bottom}),
         PortalFace::Top, false},
    };
    for (const Case& c : cases) {
        RefPtr<PortalComponent> p = inflate<PortalComponent>(c.record, c.instance);
        ASSERT_TRUE(p) << c.label;
        EXPECT_EQ(p->getEntryFaces(), c.entry) << c.label;
        EXPECT_EQ(p->getExitFace(), c.exit) << c.label;
        EXPECT_EQ(p->isBlocked(), c.blocked) << c.label;
        EXPECT_EQ(p->getTarget(), nullptr) << c.label;
    }
}

TEST_F(PortalComponentTest, TheOppositeNameComesFromTheInstanceElseTheInitRecord) {
    RefPtr<PortalComponent> p = inflate<PortalComponent>(R"({})");
    const DataMap init = component_test::record(R"({"opposite": "west"})");
    const DataMap instance = component_test::record(R"({"opposite": "east"})");
    PortalComponent::initPrototype(p.get(), init, nullptr);
    EXPECT_EQ(p->getOpposite(), "west");
    // Runs on the same component, so "east" also has to replace the "west" of the first call.
    PortalComponent::initPrototype(p.get(), init, &instance);
    EXPECT_EQ(p->getOpposite(), "east");
}

}  // namespace
