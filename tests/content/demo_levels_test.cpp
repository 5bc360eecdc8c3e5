// The demo levels as a player meets them: ground where the ground is drawn, an end flag a hero who runs
// 7 m/s and jumps 18 m/s under 4.5 g can reach, and pictures of every level to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/scene/draw_node.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/tiled/tmx_map_info.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;

namespace {

// "demo-timeup" is meant to be lost: its clock runs out before anyone reaches the flag.
const char* const LEVELS[] = {"lev1",        "lev2",     "lev3",          "control",    "demo-stomp",
                              "demo-timeup", "park",     "demo-throw",    "encounters", "demo-workshop",
                              "demo-win",    "demo-pit", "boss-babaship", "boss-tesla", "demo-machines"};
// Pixels per tile and also per metre, which is why the hero's speeds below are metres times TILE.
constexpr float TILE = 48;

const Value& field(const ValueMap& map, const std::string& key) {
    // Static, because callers hold a reference to it after the call has returned.
    static const Value null;
    auto it = map.find(key);
    return it == map.end() ? null : it->second;
}

float num(const ValueMap& map, const std::string& key) { return field(map, key).asFloat(); }

// The y of an object is its bottom edge here, so getMinY() is the lower side and getMaxY() the
// upper one.
Rect boxOf(const ValueMap& o) { return Rect(num(o, "x"), num(o, "y"), num(o, "width"), num(o, "height")); }

// Map points are offsets from the object with y down; here y is up like everything else.
std::vector<Vec2> pointsOf(const ValueMap& o, const char* key) {
    // An object at y = 100 with a point at y = 30 gives 70: the offset goes down, so it is
    // subtracted.
    std::vector<Vec2> out;
    for (const Value& p : field(o, key).asValueVector())
        out.emplace_back(num(o, "x") + num(p.asValueMap(), "x"), num(o, "y") - num(p.asValueMap(), "y"));
    return out;
}

bool insidePolygon(const std::vector<Vec2>& poly, const Vec2& p) {
    // Even-odd rule: each edge crossed to the right of the point flips the answer. An edge counts
    // only if its ends lie on different sides of p.y, so a corner shared by two edges isn't
    // counted twice, and a level edge never reaches the division by b.y - a.y.
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float segmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // How far along the segment the nearest point lies, held between its ends. A segment of no
    // length gives 0, and so the distance to a.
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + ab * t;
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Everything of a level the tests need, in pixels with y up from the map's bottom-left.
struct Level {
    std::string name;
    TMXMapInfo info;
    int width = 0, height = 0;  // tiles
    std::vector<Rect> boxes, water, hazards, planks;
    std::vector<std::vector<Vec2>> polygons, polylines;
    std::vector<std::pair<Rect, Rect>> lifts;  // bottom and top slab
    // Stays empty if the map has no "character" object, and then quickestRun() finds no way.
    std::optional<Vec2> heroCentre;
    std::vector<Rect> goals;

    static std::optional<Level> load(const std::string& name) {
        TMXParseResult parsed = parseTMXFile("Maps/" + name + ".tmx");
        if (!parsed.map) return std::nullopt;
        Level l;
        l.name = name;
        // The parsed map is moved in first, since the sizes and the objects are read from l.info
        // from here on.
        l.info = std::move(*parsed.map);
        l.width = int(l.info.mapSize.width);
        l.height = int(l.info.mapSize.height);
        for (const TMXObjectGroupInfo& g : l.info.objectGroups)
            for (const Value& o : g.objects) l.addObject(g.name, o.asValueMap());
        return l;
    }

    // Sorts one map object by its group and name; the first branch that fits wins. The two outline
    // branches must come before the plain platform box, or outlines would be taken for rectangles.
    // An object that fits no branch leaves no trace in the level.
    void addObject(const std::string& group, const ValueMap& o) {
        const Rect box = boxOf(o);
        const std::string name = field(o, "name").asString(), proto = field(o, "prototype").asString();
        if (group == "Platforms" && field(o, "points").isVector()) {
            polygons.push_back(pointsOf(o, "points"));
        } else if (group == "Platforms" && field(o, "polylinePoints").isVector()) {
            polylines.push_back(pointsOf(o, "polylinePoints"));
        } else if (group == "Platforms") {
            boxes.push_back(box);
        } else if (group == "Water") {
            water.push_back(box);
        } else if (group == "MovingPlatforms" && name == "plank") {
            planks.push_back(box);  // the plank's path: it is somewhere on it
        } else if (group == "MovingPlatforms" && name == "lift") {
            const float x = box.getMidX() - 72;
            // Two slabs of 144 x 24 pixels at the ends of the path. A path from y = 96 to 480
            // gives slabs at 96 to 120 and 456 to 480.
            lifts.push_back({Rect(x, box.getMinY(), 144, 24), Rect(x, box.getMaxY() - 24, 144, 24)});
        } else if (group == "Entities" && name == "character") {
            heroCentre = Vec2(box.getMidX(), box.getMidY());
        } else if (group == "Entities" && proto == "spikes") {
            // Smaller than the object drawn: 4.8 pixels off each side and 28.8 pixels high, so
            // brushing past the edge isn't deadly.
            hazards.push_back(Rect(box.getMinX() + 4.8f, box.getMinY(), box.size.width - 9.6f, 0.6f * TILE));
        } else if (group == "Entities" && proto == "endbutton") {
            goals.push_back(box);
        }
    }

    // Polylines have no inside and don't count here; polylineDistance() deals with them.
    bool solidAt(const Vec2& p) const {
        for (const Rect& r : boxes)
            if (r.containsPoint(p)) return true;
        for (const auto& poly : polygons)
            if (insidePolygon(poly, p)) return true;
        return false;
    }

    float polylineDistance(const Vec2& p) const {
        // A level without polylines keeps this huge value, so any test for nearness fails.
        float best = 1e9f;
        for (const auto& line : polylines)
            for (size_t i = 0; i + 1 < line.size(); ++i)
                best = std::min(best, segmentDistance(p, line[i], line[i + 1]));
        return best;
    }

    // The "solid" property of the tiles drawn in a cell (rows from the top), over every tile layer.
    std::string solidTile(int column, int row) const {
        for (const TMXLayerInfo& layer : info.layers) {
            // The gids are stored row by row from the top. Gid 0 is an empty cell and has no
            // properties to look up.
            uint32_t gid = layer.gids[size_t(row) * size_t(layer.width) + size_t(column)];
            const ValueMap* props = gid ? info.propertiesForGid(gid) : nullptr;
            // The first layer with a non-empty value decides, and later layers aren't asked.
            if (props && !field(*props, "solid").asString().empty()) return field(*props, "solid").asString();
        }
        return "";
    }
};

// A point of a cell given from its top-left corner in pixels, y down as the tiles are drawn.
Vec2 inCell(const Level& l, int column, int row, float dx, float dy) {
    // In a map of 14 rows, 24 pixels down in the last row (13) gives y = (14 - 13) * 48 - 24 = 24.
    return Vec2(column * TILE + dx, (l.height - row) * TILE - dy);
}

// The hero as these tests move it: a box of 42 x 56 pixels that runs at 7 m/s, jumps at 18 m/s under
// 4.5 g, jumps once more in the air, and kicks off walls. Moving planks count as standing along their
// whole path and lifts as carrying from bottom to top: the tests ask whether a way exists, not its timing.
class HeroWalker {
public:
    // A cell is a sixth of a tile, and the constructor's factor of 6 depends on that: change both
    // together.
    static constexpr float CELL = 8, HALF_WIDTH = 21, HEIGHT = 56, DT = 1.0f / 60;
    // In pixels per second. A jump rises 18 * 18 / (2 * 45) = 3.6 m, and a run covers 336 / 60 =
    // 5.6 pixels a frame.
    static constexpr float RUN = 7 * TILE, JUMP = 18 * TILE, GRAVITY = 45 * TILE;

    // Turns the level into two grids of cells, solid and deadly, so that a try costs only lookups.
    // Each cell is judged by its centre. The level is kept by reference and must outlive the
    // walker.
    explicit HeroWalker(const Level& l) : _l(l), _cols(l.width * 6), _rows(l.height * 6) {
        _solid.assign(size_t(_cols) * size_t(_rows), 0);
        // Copied while the grid is still blank, which gives it the same size and no marks.
        _deadly = _solid;
        for (int r = 0; r < _rows; ++r)
            for (int c = 0; c < _cols; ++c) _solid[index(c, r)] = l.solidAt(Vec2((c + 0.5f) * CELL, (r + 0.5f) * CELL));
        for (const Rect& p : l.planks) fill(_solid, p);
        // Only the two end slabs of a lift are solid. The space between stays free, and liftTop()
        // provides the ride.
        for (const auto& [bottom, top] : l.lifts) fill(_solid, bottom), fill(_solid, top);
        // Water and spikes are deadly but not solid: the body enters them, and the try ends there.
        for (const auto* list : {&l.water, &l.hazards})
            for (const Rect& r : *list) fill(_deadly, r);
        for (const auto& line : l.polylines)
            for (size_t i = 0; i + 1 < line.size(); ++i) fillBelow(line[i], line[i + 1]);
    }

    // A plan of the keys, fixed before the try begins. Frames count from 1, so -1 in release or
    // second never comes up.
    struct Policy {
        int dir = 0;
        bool jump = false;
        int release = -1;  // frame at which the direction is let go
        int second = -1;   // frame of the air jump
        bool walls = false;
    };
    // The place in `at` counts only if landed is set. With neither flag set the hero died or ran
    // out of time.
    struct Run {
        bool landed = false, goal = false;
        Vec2 at;
        float seconds = 0;
        std::vector<Vec2> trail;
    };

    // Seconds of the quickest way found from the start to the end flag; the way itself into `path`.
    std::optional<float> quickestRun(std::vector<Vec2>* path) {
        // The search below is Dijkstra's: standing places are the nodes, one simulated try per
        // policy is an edge, and its seconds are the cost.
        if (!_l.heroCentre) return std::nullopt;
        // Lets the hero drop from his starting place to the ground. He must be free to fall for at
        // least a frame, because standing still never counts as a landing.
        Run first = simulate(Vec2(_l.heroCentre->x, _l.heroCentre->y - 30), Policy{}, false);
        if (!first.landed) return std::nullopt;
        using Entry = std::pair<float, Key>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        std::map<Key, Node> nodes;
        nodes[key(first.at)] = Node{first.at, 0, {}, -1, {}};
        open.push({0, key(first.at)});
        while (!open.empty()) {
            // The entry is copied, as pop() destroys the one in the queue.
            auto [time, k] = open.top();
            open.pop();
            // The reference survives the insertions that relax() makes below, since a std::map
            // doesn't move its elements.
            Node& n = nodes[k];
            // The queue can't lower a time already in it, so relax() pushes the place again, and
            // the slower, older entry is dropped here.
            if (time > n.time) continue;
            for (const Policy& p : policies()) {
                Run r = simulate(n.at, p, true);
                // The first try that touches the flag ends the search at once, without trying the
                // policies left.
                if (r.goal) return finish(nodes, k, p, time + r.seconds, path);
                if (r.landed) relax(nodes, open, k, r.at, time + r.seconds, p);
            }
            // A ride costs a flat 3 s, wherever the lift might be when the hero steps on.
            if (auto top = liftTop(n.at)) relax(nodes, open, k, *top, time + 3, Policy{});
        }
        // Every standing place that could be reached has been tried.
        return std::nullopt;
    }

private:
    using Key = std::pair<int, int>;
    struct Node {
        // The exact spot, not the rounded key, because the next try goes on from here.
        Vec2 at;
        float time = 0;
        Key from;
        // Above 0 if `from` names a real place; -1 marks the start, where finish() stops walking
        // back.
        int hasFrom = -1;
        Policy how;
    };

    // Places within about 24 pixels across and 4 up share a key, which keeps the number of nodes
    // small. At the same height, x = 100 rounds to 4 and x = 110 to 5.
    static Key key(const Vec2& p) { return {int(std::lround(p.x / 24)), int(std::lround(p.y / 4))}; }
    size_t index(int c, int r) const { return size_t(r) * size_t(_cols) + size_t(c); }

    // Marks the cells whose centre lies in the rectangle and never clears any, so calls may
    // overlap in any order.
    void fill(std::vector<uint8_t>& grid, const Rect& r) {
        for (int row = 0; row < _rows; ++row)
            for (int c = 0; c < _cols; ++c)
                if (r.containsPoint(Vec2((c + 0.5f) * CELL, (row + 0.5f) * CELL))) grid[index(c, row)] = 1;
    }
    // A line to stand on: the cells just below it.
    void fillBelow(const Vec2& a, const Vec2& b) {
        for (int c = 0; c < _cols; ++c) {
            const float x = (c + 0.5f) * CELL;
            // An upright piece has nothing to stand on and would divide by zero below.
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || a.x == b.x) continue;
            // One pixel below the line: at y = 96 this is 95 / 8, row 11, whose top edge lies at
            // exactly 96, where the feet rest.
            const int row = int(std::floor((a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) - 1) / CELL));
            if (row >= 0 && row < _rows) _solid[index(c, row)] = true;
        }
    }

    // Whether the body at (x, y) overlaps a marked cell; beyond the sides and the top counts as marked.
    bool touches(const std::vector<uint8_t>& grid, float x, float y, bool outside) const {
        // The 0.01 keeps a body that only touches a cell's border from overlapping that cell: a
        // right side at 48 still ends in column 5.
        const int c0 = int(std::floor((x - HALF_WIDTH) / CELL)), c1 = int(std::floor((x + HALF_WIDTH - 0.01f) / CELL));
        const int r0 = int(std::floor(y / CELL)), r1 = int(std::floor((y + HEIGHT - 0.01f) / CELL));
        // Rows below the map aren't part of this check, so the hero can fall out at the bottom,
        // where deadly() catches him a tile further down.
        if (c0 < 0 || c1 >= _cols || r1 >= _rows) return outside;
        const uint8_t* cells = grid.data();
        for (int r = std::max(r0, 0); r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (cells[index(c, r)]) return true;
        return false;
    }
    // The map's sides and top act as walls here, while deadly() passes false, so leaving there
    // isn't death.
    bool blocked(float x, float y) const { return touches(_solid, x, y, true); }
    bool deadly(const Vec2& p) const { return p.y < -TILE || touches(_deadly, p.x, p.y, false); }
    // A position is the middle of the feet, so the box reaches half a width to each side and
    // upwards from y.
    Rect body(const Vec2& p) const { return Rect(p.x - HALF_WIDTH, p.y, 2 * HALF_WIDTH, HEIGHT); }
    bool atGoal(const Vec2& p) const {
        return std::any_of(_l.goals.begin(), _l.goals.end(), [&](const Rect& g) { return g.intersectsRect(body(p)); });
    }

    // The 22 plans tried from each place: two walks, two jumps that kick off walls, and 3 * 2 * 3
    // = 18 jumps over direction, early release and the time of the air jump. The list is built
    // once, and each added plan costs one more try per place.
    static const std::vector<Policy>& policies() {
        static const std::vector<Policy> all = [] {
            std::vector<Policy> out = {{-1, false}, {1, false}, {-1, true, -1, -1, true}, {1, true, -1, -1, true}};
            for (int dir : {-1, 0, 1})
                for (int release : {-1, 10})
                    for (int second : {-1, 12, 24}) out.push_back({dir, true, release, second, false});
            return out;
        }();
        return all;
    }

    // One try from a standing place: until the hero stands again, dies, reaches the flag or 2.5 s pass.
    Run simulate(Vec2 p, Policy how, bool keepTrail) const {
        Run run;
        Vec2 v(0, how.jump ? JUMP : 0);
        int dir = how.dir, kicks = 0;
        // A jump begins in the air, while a walk only gets there if the ground ends.
        bool grounded = !how.jump, airborne = how.jump, secondUsed = false;
        const float startX = p.x;
        for (int frame = 1; frame <= 150; ++frame) {
            if (frame == how.release) dir = 0;
            // The air jump replaces the speed instead of adding to it, so it gives full height
            // even in a fall.
            if (frame == how.second && airborne && !secondUsed) v.y = JUMP, secondUsed = true;
            // Sideways first, using the footing of the frame before: only a hero who stood may
            // climb a step.
            const bool wall = moveX(p, dir * RUN * DT, grounded);
            // A kick turns him round with a full jump. The limit of 8 stops him from climbing
            // between two walls without end.
            if (wall && how.walls && airborne && kicks < 8) v.y = JUMP, dir = -dir, ++kicks;
            // Gravity acts before the move, so the first frame of a jump rises (864 - 36) / 60 =
            // 13.8 pixels.
            v.y -= GRAVITY * DT;
            grounded = moveY(p, v);
            airborne = airborne || !grounded;
            if (keepTrail && frame % 4 == 0) run.trail.push_back(p);
            run.seconds = frame * DT;
            // Death is checked before the flag, so touching both in one frame is no success.
            if (deadly(p)) return run;
            if (atGoal(p)) return run.goal = true, run;
            // A walk ends after 16 pixels, which takes 3 frames at 5.6 pixels each, so that a new
            // decision is possible every few frames.
            const bool walked = !how.jump && std::fabs(p.x - startX) >= 16;
            // A landing needs time in the air first, and the first two frames never count as one.
            if (grounded && ((airborne && frame > 2) || walked)) return run.landed = true, run.at = p, run;
        }
        return run;
    }
    // False when the way is clear; a step of up to 9 pixels is climbed on the ground (slopes, stairs).
    bool moveX(Vec2& p, float dx, bool grounded) const {
        // Moves in parts of at most 4 pixels, half a cell, so no cell is skipped: 5.6 pixels
        // become two parts of 2.8. With no direction there are no parts, and no wall is reported.
        const int steps = int(std::ceil(std::fabs(dx) / 4));
        for (int i = 0; i < steps; ++i) {
            const float nx = p.x + dx / float(steps);
            if (!blocked(nx, p.y)) {
                p.x = nx;
            } else if (grounded && !blocked(nx, p.y + 9)) {
                // One cell and a pixel up. Gravity in moveY() then sets him down on the step.
                p = Vec2(nx, p.y + 9);
            } else {
                return true;
            }
        }
        return false;
    }
    // Whether the hero stands on something afterwards.
    bool moveY(Vec2& p, Vec2& v) const {
        const float dy = v.y * DT;
        // Split like the sideways move: 14.4 pixels in a frame become four parts of 3.6. At least
        // one part is always checked.
        const int steps = std::max(1, int(std::ceil(std::fabs(dy) / 4)));
        for (int i = 0; i < steps; ++i) {
            // He stays at the last clear part and loses his speed. Only a block met on the way
            // down is ground; one met while rising is a ceiling.
            if (blocked(p.x, p.y + dy / float(steps))) {
                const bool down = v.y < 0;
                v.y = 0;
                return down;
            }
            p.y += dy / float(steps);
        }
        // Ground within a pixel still carries him, unless he is rising.
        return v.y <= 0 && blocked(p.x, p.y - 1);
    }

    std::optional<Vec2> liftTop(const Vec2& p) const {
        for (const auto& [bottom, top] : _l.lifts)
            if (std::fabs(p.y - bottom.getMaxY()) < 3 && p.x > bottom.getMinX() && p.x < bottom.getMaxX())
                return Vec2(std::clamp(p.x, top.getMinX() + HALF_WIDTH, top.getMaxX() - HALF_WIDTH), top.getMaxY());
        return std::nullopt;
    }

    template <typename Queue>
    void relax(std::map<Key, Node>& nodes, Queue& open, const Key& from, const Vec2& at, float time, Policy how) {
        const Key k = key(at);
        auto it = nodes.find(k);
        // Only a strictly quicker arrival replaces a known place, so circles don't keep the search
        // going.
        if (it != nodes.end() && it->second.time <= time) return;
        nodes[k] = Node{at, time, from, 1, how};
        open.push({time, k});
    }

    // Nodes hold how a place was reached but no trail. The way is therefore followed back from the
    // flag, turned round and simulated again, which repeats the same movements exactly. The last
    // leg ends at no node and comes in as `last`.
    float finish(std::map<Key, Node>& nodes, Key k, const Policy& last, float time, std::vector<Vec2>* path) const {
        if (!path) return time;
        std::vector<std::pair<Vec2, Policy>> legs;
        const Node* n = &nodes[k];
        legs.push_back({n->at, last});
        while (n->hasFrom > 0) {
            const Node* from = &nodes[n->from];
            // `how` belongs to the place reached, so it is paired with the place before it, where
            // that try began.
            legs.push_back({from->at, n->how});
            n = from;
        }
        for (auto it = legs.rbegin(); it != legs.rend(); ++it) {
            Run r = simulate(it->first, it->second, true);
            path->insert(path->end(), r.trail.begin(), r.trail.end());
        }
        return time;
    }

    // Not copied: the level has to outlive the walker.
    const Level& _l;
    int _cols, _rows;
    std::vector<uint8_t> _solid, _deadly;
};

// What a level looks like: its background, tiles, entity pictures, and the quickest way drawn over it.
class LevelPicture {
public:
    // Reads each prototype named in the index once, for imageOf() to look up. Without a usable
    // index the map stays empty, and objects that need a prototype's picture get no frame name.
    explicit LevelPicture(const Level& l) : _l(l) {
        const DataValue index = Lirana::DataUtils::readFromFileEncrypted(GameConfig::getDataKey(), "index.edt");
        if (index.isMap() && field(index.asValueMap(), "prototypes").isMap())
            for (auto& [name, file] : field(index.asValueMap(), "prototypes").asValueMap())
                _protos[name] =
                    Lirana::DataUtils::readFromFileEncrypted(GameConfig::getDataKey(), file.asString() + ".edt");
    }

    // The sky behind everything: AARRGGBB in hexadecimal.
    Color4B sky() const {
        const DataValue details = Lirana::DataUtils::readFromFile(backgroundPrefix() + "details.txt");
        const std::string code = details.isMap() ? field(details.asValueMap(), "bgColor").asString() : "";
        const unsigned long v = code.empty() ? 0 : std::stoul(code, nullptr, 16);
        // The top byte is dropped and the sky is always opaque: "ff336699" gives red 33, green 66
        // and blue 99. No code at all gives black.
        return Color4B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
    }

    // The level seen with its left edge at cameraX: the background layers follow by their ratios.
    RefPtr<Node> build(float cameraX, const std::vector<Vec2>& path) {
        auto root = Node::create();
        const std::string prefix = backgroundPrefix();
        const DataValue details = Lirana::DataUtils::readFromFile(prefix + "details.txt");
        if (details.isMap()) addBackground(*root, prefix, details.asValueMap(), cameraX);
        auto world = Node::create();
        // The world moves by the whole camera distance and each background layer only by its
        // share, which gives the depth.
        world->setPosition(Vec2(-cameraX, 0));
        root->addChild(world, 10);
        if (auto map = TMXTiledMap::create("Maps/" + _l.name + ".tmx")) world->addChild(map);
        for (const TMXObjectGroupInfo& g : _l.info.objectGroups)
            for (const Value& o : g.objects) addObjectPicture(*world, g.name, o.asValueMap());
        auto trail = DrawNode::create();
        // The path holds the feet, so 28 pixels, half the hero's height, put the dot at his
        // middle.
        for (const Vec2& p : path) trail->drawDot(p + Vec2(0, 28), 3, Color4F(1, 0.1f, 0.1f, 0.8f));
        world->addChild(trail, 100);
        return root;
    }

private:
    // File names are joined to it directly, so the map's value must bring its own slash at the
    // end.
    std::string backgroundPrefix() const { return field(_l.info.properties, "bg").asString(); }

    void addBackground(Node& root, const std::string& prefix, const ValueMap& details, float cameraX) {
        const Value& layers = field(details, "layers");
        for (size_t i = 0; layers.isVector() && i < layers.asValueVector().size(); ++i) {
            const ValueMap& layer = layers.asValueVector()[i].asValueMap();
            auto node = Node::create();
            // With the camera at 480 and a ratio of 0.5 the layer moves 240 pixels to the left.
            node->setPosition(Vec2(-cameraX * num(layer, "ratioX"), 0));
            root.addChild(node, field(layer, "zorder").asInt());
            const ValueVector& group = field(layer, "group").asValueVector();
            // Every variant in turn, where the game picks at random.
            for (float x = 0, k = 0; !group.empty() && x < _l.width * TILE; ++k) {
                const ValueMap& piece = group[size_t(k) % group.size()].asValueMap();
                const float w =
                    addPieces(*node, prefix + field(piece, "prefix").asString(), field(piece, "count").asInt(), x);
                // A missing picture gives no width, and without this stop the loop would never
                // move on.
                if (w <= 0) break;
                x += w;
            }
            // The second and third layers also carry the map's own pictures, added to the same
            // node so that they move along with it.
            if (i == 1 || i == 2) addPictures(*node, prefix, i == 1 ? "BG1" : "BG2");
        }
    }
    // A square of numbered pieces from the top-left, standing at x; answers its width.
    static float addPieces(Node& parent, const std::string& base, int count, float x) {
        const int side = int(std::lround(std::sqrt(double(std::max(count, 1)))));
        float width = 0, y = 0;
        // Starts with the bottom row, as y grows upwards: of four pieces, 3 and 4 stand at y = 0
        // and 1 and 2 on top of them.
        for (int row = side - 1; row >= 0; --row) {
            float px = x, height = 0;
            for (int col = 0; col < side; ++col) {
                auto s = Sprite::create(base + std::to_string(row * side + col + 1) + ".png");
                if (!s) return 0;
                s->setAnchorPoint(Vec2(0, 0));
                s->setPosition(Vec2(px, y));
                parent.addChild(s);
                px += s->getContentSize().width;
                height = std::max(height, s->getContentSize().height);
            }
            width = std::max(width, px - x);
            y += height;
        }
        return width;
    }
    void addPictures(Node& layer, const std::string& prefix, const std::string& group) {
        for (const TMXObjectGroupInfo& g : _l.info.objectGroups) {
            if (g.name != group) continue;
            for (const Value& o : g.objects) {
                auto s = Sprite::create(prefix + field(o.asValueMap(), "name").asString() + ".png");
                if (!s) continue;
                // Anchored at the bottom-left corner, which is the point an object's x and y give.
                s->setAnchorPoint(Vec2(0, 0));
                s->setPosition(Vec2(num(o.asValueMap(), "x"), num(o.asValueMap(), "y")));
                layer.addChild(s);
            }
        }
    }

    // The first picture of a prototype's render description.
    std::string imageOf(const std::string& proto) const {
        // Takes the first entry of a "node" list if there is one, otherwise the render
        // description's own image. A gap on the way gives an empty name.
        auto it = _protos.find(proto);
        if (it == _protos.end() || !it->second.isMap()) return "";
        const Value& render = field(it->second.asValueMap(), "render");
        if (!render.isMap()) return "";
        const Value& children = field(render.asValueMap(), "node");
        if (children.isVector() && !children.asValueVector().empty())
            return field(children.asValueVector()[0].asValueMap(), "image").asString();
        return field(render.asValueMap(), "image").asString();
    }
    void addSprite(Node& world, const std::string& frame, const Vec2& at, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
        auto s = Sprite::createWithSpriteFrameName(frame);
        if (!s) return;
        s->setAnchorPoint(anchor);
        s->setPosition(at);
        // Above the tiles, which have no order of their own, and below the trail at 100.
        world.addChild(s, 5);
    }
    void addObjectPicture(Node& world, const std::string& group, const ValueMap& o) {
        const Rect box = boxOf(o);
        const Vec2 c(box.getMidX(), box.getMidY());
        const std::string name = field(o, "name").asString(), proto = field(o, "prototype").asString();
        if (group == "MovingPlatforms") {
            const bool lift = name == "lift";
            // Movers are drawn at the start of their path: a lift with its middle 12 pixels above
            // the bottom, a plank half its 144 pixels from the left end.
            const Vec2 at = lift ? Vec2(c.x, box.getMinY() + 12) : Vec2(box.getMinX() + 72, c.y);
            addSprite(world, imageOf("mover-" + name), at);
        } else if (group == "Entities" && name == "character") {
            // The hero is known by his name and not by a prototype, so his picture is fixed here.
            addSprite(world, "char-idle0.png", c);
        } else if (group == "Entities" && proto == "spikes") {
            // One picture per tile, at the tile's middle: a box 96 pixels wide from x = 0 gets
            // them at 24 and 72.
            for (float x = box.getMinX() + 24; x < box.getMaxX(); x += TILE)
                addSprite(world, "spikes.png", Vec2(x, c.y));
        } else if (group == "Entities" && proto == "checkpoint") {
            addSprite(world, imageOf(proto), Vec2(c.x, box.getMinY() + 12));
            addSprite(world, "checkpole-off.png", Vec2(c.x, box.getMinY() + 72), Vec2(0.23f, 0.76f));
        } else if (group == "Entities" && !proto.empty()) {
            addSprite(world, imageOf(proto), c);
        }
    }

    const Level& _l;
    std::map<std::string, DataValue> _protos;
};

class DemoLevelsTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        // The search paths must be in place before the frames and the level are loaded, since both
        // are asked for by relative name.
        FileUtils::getInstance().addSearchPath(root);
        for (const char* f : {"BG", "Misc", "Data", "fx"}) FileUtils::getInstance().addSearchPath(root + f);
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("game.plist"));
        auto l = Level::load(GetParam());
        ASSERT_TRUE(l) << GetParam();
        level = std::move(*l);
    }
    void TearDown() override {
        // These caches are shared by the whole process; freeing them lets each level start with
        // its own.
        SpriteFrameCache::freeInstance();
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
    Level level;
};

}  // namespace

TEST_P(DemoLevelsTest, GroundIsWhereTheGroundIsDrawnAndNowhereElse) {
    const Level& l = level;
    EXPECT_GE(l.width, 32);
    // 32 x 14 tiles are 1536 x 672 pixels, enough to fill the 960 x 640 screen rendered in the
    // next test.
    EXPECT_GE(l.height, 14);
    int checked = 0;
    for (int row = 0; row < l.height; ++row) {
        for (int col = 0; col < l.width; ++col) {
            const std::string kind = l.solidTile(col, row);
            const std::string at = l.name + " cell " + std::to_string(col) + "," + std::to_string(row) + " " + kind;
            // Slopes rise to the right ("up") or to the left ("down"): one corner is ground, the other air.
            const float groundX = kind == "down" ? 12 : 36, airX = kind == "down" ? 36 : 12;
            if (kind == "full") {
                EXPECT_TRUE(l.solidAt(inCell(l, col, row, 24, 24))) << at;
            } else if (kind == "up" || kind == "down") {
                // For "up" the point at the lower right (36, 36) is ground and the one at the
                // upper left (12, 12) is air. For "down" the two sides change places.
                EXPECT_TRUE(l.solidAt(inCell(l, col, row, groundX, 36))) << at;
                EXPECT_FALSE(l.solidAt(inCell(l, col, row, airX, 12))) << at;
            } else if (kind == "top") {
                const Vec2 top = inCell(l, col, row, 24, 0);
                // The surface is the cell's top edge: either a line runs within 3 pixels of it, or
                // there is ground 2 pixels below it.
                EXPECT_TRUE(l.polylineDistance(top) < 3 || l.solidAt(top - Vec2(0, 2))) << at;
            } else {
                EXPECT_FALSE(l.solidAt(inCell(l, col, row, 24, 24))) << at << " (no ground drawn)";
            }
            checked += !kind.empty();
        }
    }
    // Guards against an empty success: if no tile carried the property, the loop would have found
    // no ground to check.
    EXPECT_GT(checked, l.width);
}

// The quickest way found is drawn on the level's picture, kept under test-output/ for a person to look at.
TEST_P(DemoLevelsTest, TheEndFlagCanBeReachedInTheLevelsTime) {
    std::vector<Vec2> path;
    HeroWalker walker(level);
    std::optional<float> seconds = walker.quickestRun(&path);
    // Fatal when it fails, because the value is read below.
    ASSERT_TRUE(seconds) << level.name << ": no way from the start to the end flag";
    const float clock = field(level.info.properties, "time").asFloat();
    // A player takes one and a half to two times the quickest way.
    if (level.name == "demo-timeup")
        EXPECT_GT(*seconds, clock);
    else
        EXPECT_LT(*seconds * 2, clock) << level.name;
    std::printf("%s: quickest way %.1f s, clock %.0f s\n", level.name.c_str(), *seconds, clock);

    // The whole level at half size, and one screen of it a third of the way in.
    LevelPicture picture(level);
    const float width = level.width * TILE, height = level.height * TILE;
    auto whole = picture.build(0, path);
    // Half the size and half the scale, so the whole level still fits the picture exactly.
    auto renderer = testing_support::renderTree(*whole, int(width / 2), int(height / 2), picture.sky(),
                                                AffineTransform::scaling(0.5f, 0.5f));
    ASSERT_TRUE(renderer);
    testing_support::keepForInspection(*renderer->readPixels(), "level_" + level.name);
    // A level 1536 pixels wide is seen from (1536 - 960) / 3 = 192. The empty path leaves the
    // trail out of this picture.
    auto screen = picture.build(std::round((width - 960) / 3), {});
    renderer = testing_support::renderTree(*screen, 960, 640, picture.sky());
    testing_support::keepForInspection(*renderer->readPixels(), "level_" + level.name + "_screen");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoLevelsTest, testing::ValuesIn(LEVELS));
