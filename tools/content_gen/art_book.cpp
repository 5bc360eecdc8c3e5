/*
 * Reads a JSON description of sprites and paints their frames as images. Loading parses the text,
 * then fills a palette and a table of sprites; rendering looks a sprite up and walks its layers
 * recursively, combining each layer's placement with that of its parent. Variables and animated
 * numbers are worked out only while drawing, from the frame passed down the recursion. Mistakes
 * found while drawing are noted in an error text and do not stop the layers that follow.
 */
#include "art_book.hpp"

#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdlib>

namespace contentgen {

namespace {

constexpr float TAU = 6.28318530718f;

// Takes one leading character and three or four pairs of hex digits. Alpha starts at 255, so
// "#ff8000" gives about 1, 0.5, 0 and an opaque 1.
bool hexColor(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char* end = nullptr;
        const std::string part = s.substr(1 + i * 2, 2);
        v[i] = unsigned(std::strtoul(part.c_str(), &end, 16));
        // Parsing must use up the whole pair: "fg" stops at the g and is refused.
        if (!end || *end) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

}  // namespace

// Stops at the first problem with a message in error. Entries read before it stay in the tables,
// so the book is meant to be used only after this returned true.
bool ArtBook::load(const std::string& text, std::string& error) {
    _doc.Parse(text.c_str(), text.size());
    if (_doc.HasParseError()) {
        error = std::string("art description: ") + rapidjson::GetParseError_En(_doc.GetParseError()) + " at offset " +
                std::to_string(_doc.GetErrorOffset());
        return false;
    }
    const rapidjson::Document& doc = _doc;  // const iterators compare without ambiguity
    if (!doc.IsObject()) {
        error = "art description: the root is not an object";
        return false;
    }
    if (auto it = doc.FindMember("palette"); it != doc.MemberEnd() && it->value.IsObject()) {
        for (auto& m : it->value.GetObject()) {
            Rgba c;
            if (!m.value.IsString() || !hexColor(m.value.GetString(), c)) {
                error = std::string("art description: palette colour \"") + m.name.GetString() + "\" is not #rrggbb";
                return false;
            }
            _palette[m.name.GetString()] = c;
        }
    }
    // Looked up after the whole palette has been read, since the entry may stand anywhere in it.
    if (auto it = _palette.find("outline"); it != _palette.end()) _outline = it->second;
    if (auto it = doc.FindMember("outlineWidth"); it != doc.MemberEnd() && it->value.IsNumber()) {
        _outlineWidth = it->value.GetFloat();
    }
    auto sprites = doc.FindMember("sprites");
    if (sprites == doc.MemberEnd() || !sprites->value.IsObject()) {
        error = "art description: \"sprites\" is missing";
        return false;
    }
    for (auto& m : sprites->value.GetObject()) {
        const std::string name = m.name.GetString();
        Sprite s;
        if (!m.value.IsObject()) {
            error = "sprite " + name + ": not an object";
            return false;
        }
        auto size = m.value.FindMember("size");
        auto layers = m.value.FindMember("layers");
        if (size == m.value.MemberEnd() || !size->value.IsArray() || size->value.Size() != 2 ||
            !size->value[0].IsInt() || !size->value[1].IsInt() || layers == m.value.MemberEnd() ||
            !layers->value.IsArray()) {
            error = "sprite " + name + ": needs \"size\" [w, h] and \"layers\"";
            return false;
        }
        s.width = size->value[0].GetInt();
        s.height = size->value[1].GetInt();
        // Bounds the memory a canvas can ask for and rules out empty ones.
        if (s.width <= 0 || s.height <= 0 || s.width > 4096 || s.height > 4096) {
            error = "sprite " + name + ": size out of range";
            return false;
        }
        // Points into the parsed document instead of copying, so the document must not be changed
        // or parsed again while sprites are in use.
        s.layers = &layers->value;
        if (auto vars = m.value.FindMember("vars"); vars != m.value.MemberEnd() && vars->value.IsObject()) {
            s.vars = &vars->value;
        }
        if (auto fr = m.value.FindMember("frames"); fr != m.value.MemberEnd() && fr->value.IsInt()) {
            // Kept within 1 to 64. The lower bound matters because number() divides by the frame
            // count.
            s.frames = std::max(1, std::min(64, fr->value.GetInt()));
        }
        // If a name occurs twice, the later sprite replaces the earlier one.
        _sprites[name] = s;
    }
    return true;
}

// Needs a successful load(), as the lookup expects an object at the root. The result points into
// the document and is null when there is no such member.
const rapidjson::Value* ArtBook::section(const char* name) const {
    auto it = _doc.FindMember(name);
    return it == _doc.MemberEnd() ? nullptr : &it->value;
}

// 0 means an unknown sprite, since a loaded one has at least one frame.
int ArtBook::frameCount(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? 0 : it->second.frames;
}

std::vector<std::string> ArtBook::frameNames(const std::string& name) const {
    const int n = frameCount(name);
    std::vector<std::string> out;
    if (n == 1) out.push_back(name + ".png");
    for (int i = 0; n > 1 && i < n; ++i) out.push_back(name + std::to_string(i) + ".png");
    return out;
}

// {"var": name} stands for the drawn sprite's expression of that name, so one pose serves many animations.
const rapidjson::Value& ArtBook::resolve(const rapidjson::Value& v, const Frame& f) const {
    // Static so that the returned reference stays valid. An unknown variable becomes null, which
    // makes number() use its fallback and color() fail.
    static const rapidjson::Value null;
    const rapidjson::Value* cur = &v;
    // A variable may name another variable. The limit of eight hops ends a chain that leads back
    // to itself.
    for (int hops = 0; hops < 8 && cur->IsObject(); ++hops) {
        auto it = cur->FindMember("var");
        // An object without a "var" string is a value in its own right, such as an animated number
        // or a gradient.
        if (it == cur->MemberEnd() || !it->value.IsString()) return *cur;
        const rapidjson::Value* next = nullptr;
        // Searches from the innermost sprite outwards: a sprite drawn through "use" finds its own
        // variables first, and those of the sprites using it serve for names it does not define.
        for (int d = f.depth; d >= 0 && !next; --d) {
            if (!f.vars[d]) continue;
            auto found = f.vars[d]->FindMember(it->value.GetString());
            if (found != f.vars[d]->MemberEnd()) next = &found->value;
        }
        if (!next) return null;
        cur = next;
    }
    return *cur;
}

// Colours: "#rrggbb[aa]" or a palette name, optionally "name*0.8" (brightness) and "name/0.5" (alpha).
bool ArtBook::color(const rapidjson::Value& raw, Rgba& out, const Frame& f) const {
    const rapidjson::Value& v = resolve(raw, f);
    if (!v.IsString()) return false;
    std::string s = v.GetString();
    float alpha = -1, bright = 1;
    // The alpha part is cut off first, so brightness has to be written before it: "red*0.8/0.5"
    // gives the name red, brightness 0.8 and alpha 0.5.
    if (auto p = s.find('/'); p != std::string::npos) {
        alpha = std::strtof(s.c_str() + p + 1, nullptr);
        s = s.substr(0, p);
    }
    if (auto p = s.find('*'); p != std::string::npos) {
        bright = std::strtof(s.c_str() + p + 1, nullptr);
        s = s.substr(0, p);
    }
    if (!s.empty() && s[0] == '#') {
        if (!hexColor(s, out)) return false;
    } else {
        auto it = _palette.find(s);
        if (it == _palette.end()) return false;
        out = it->second;
    }
    out = scaled(out, bright);
    // Multiplies the colour's own alpha instead of replacing it; a negative value marks that none
    // was given.
    if (alpha >= 0) out.a *= alpha;
    return true;
}

// Numbers may vary over the frames of an animation; t runs over [0, 1) so loops close.
float ArtBook::number(const rapidjson::Value& raw, const Frame& f, float fallback) const {
    const rapidjson::Value& v = resolve(raw, f);
    if (v.IsNumber()) return v.GetFloat();
    if (!v.IsObject()) return fallback;
    // Dividing by the count leaves out t = 1, which would repeat frame 0. Frame 2 of 8 has t =
    // 0.25, where {"sin": [10, 4]} gives 10 + 4 = 14.
    const float t = float(f.index) / float(f.count);
    for (auto& m : v.GetObject()) {
        const std::string fn = m.name.GetString();
        if (!m.value.IsArray() || m.value.Empty()) continue;
        auto arg = [&](rapidjson::SizeType i) {
            // Arguments that are missing or not plain numbers count as 0. The phase is in whole
            // turns, so 0.25 shifts by a quarter of a cycle.
            return i < m.value.Size() && m.value[i].IsNumber() ? m.value[i].GetFloat() : 0.0f;
        };
        // [base, amplitude, phase, cycles per loop (default 1)]
        const float cycles = m.value.Size() > 3 ? arg(3) : 1.0f;
        if (fn == "sin") return arg(0) + arg(1) * std::sin(TAU * (cycles * t + arg(2)));
        if (fn == "cos") return arg(0) + arg(1) * std::cos(TAU * (cycles * t + arg(2)));
        // Only half a cosine turn passes per loop, but the absolute value repeats every half turn,
        // so the loop still closes: the factor is 1 at t = 0, 0 at 0.5 and back to 1.
        if (fn == "abscos") return arg(0) + arg(1) * std::fabs(std::cos(TAU * (t + arg(2)) / 2));
        // Each frame takes its own entry and wraps round when there are fewer: with 4 keys, frame
        // 5 uses key 1. A key may itself be a variable or an animated number, hence the recursion.
        if (fn == "keys") return number(m.value[rapidjson::SizeType(f.index) % m.value.Size()], f, fallback);
        // Unlike t, this reaches its end on the last frame: [0, 10] over 5 frames gives 0, 2.5, 5,
        // 7.5 and 10. A single frame stays at the start value.
        if (fn == "lerp") return arg(0) + (arg(1) - arg(0)) * (f.count > 1 ? float(f.index) / (f.count - 1) : 0.0f);
    }
    return fallback;
}

// Each element is resolved, but the list itself is not, so variables may stand for single numbers
// in it. Every element yields one entry, which lets callers check the length of what was written.
std::vector<float> ArtBook::numbers(const rapidjson::Value& v, const Frame& f) const {
    std::vector<float> out;
    if (!v.IsArray()) return out;
    for (auto& e : v.GetArray()) out.push_back(number(e, f));
    return out;
}

// A text is a solid colour; an object is a gradient, with "linear" tried before "radial". False
// means that neither form could be read.
bool ArtBook::paint(const rapidjson::Value& raw, Paint& out, const Frame& f) const {
    const rapidjson::Value& v = resolve(raw, f);
    if (v.IsString()) {
        out.kind = Paint::Kind::Solid;
        return color(v, out.c0, f);
    }
    if (!v.IsObject()) return false;
    // A gradient needs exactly two colours, and both must be known.
    auto pair = [&](const char* key, Rgba& a, Rgba& b) {
        auto it = v.FindMember(key);
        return it != v.MemberEnd() && it->value.IsArray() && it->value.Size() == 2 && color(it->value[0], a, f) &&
               color(it->value[1], b, f);
    };
    // A missing point, or one without exactly two numbers, leaves the defaults set before the
    // call.
    auto point = [&](const char* key, float& x, float& y) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return;
        auto p = numbers(it->value, f);
        if (p.size() == 2) x = p[0], y = p[1];
    };
    if (auto abs = v.FindMember("abs"); abs != v.MemberEnd() && abs->value.IsBool())
        out.relative = !abs->value.GetBool();
    if (pair("linear", out.c0, out.c1)) {
        out.kind = Paint::Kind::Linear;
        // By default the gradient runs along y, from 0 to 1.
        out.x0 = 0, out.y0 = 0, out.x1 = 0, out.y1 = 1;
        point("from", out.x0, out.y0);
        point("to", out.x1, out.y1);
        return true;
    }
    if (pair("radial", out.c0, out.c1)) {
        out.kind = Paint::Kind::Radial;
        // For a radial paint x1 holds the radius, not a coordinate.
        out.x0 = 0.4f, out.y0 = 0.35f, out.x1 = 0.75f;
        point("center", out.x0, out.y0);
        if (auto r = v.FindMember("radius"); r != v.MemberEnd()) out.x1 = number(r->value, f, out.x1);
        return true;
    }
    return false;
}

// All layers share one error text, so after several mistakes the last message is the one that
// remains.
void ArtBook::drawLayers(Canvas& canvas, const rapidjson::Value& layers, const Transform& toSprite, const Frame& f,
                         float width, std::string& error) const {
    if (!layers.IsArray()) return;
    for (auto& layer : layers.GetArray()) drawLayer(canvas, layer, toSprite, f, width, error);
}

// Works out the layer's placement, then follows the first path that applies: mirrored drawing, a
// group of child layers, another sprite, or a single shape.
void ArtBook::drawLayer(Canvas& canvas, const rapidjson::Value& layer, const Transform& toSprite, const Frame& f,
                        float width, std::string& error) const {
    if (!layer.IsObject()) return;
    auto get = [&](const char* key) -> const rapidjson::Value* {
        auto it = layer.FindMember(key);
        return it == layer.MemberEnd() ? nullptr : &it->value;
    };
    // Placement of this layer within its parent: scale and rotate about a pivot, then move.
    Transform local;
    // Without a pivot, scaling and rotation work about the origin of the parent.
    float px = 0, py = 0;
    if (auto* p = get("pivot")) {
        auto v = numbers(*p, f);
        if (v.size() == 2) px = v[0], py = v[1];
    }
    if (auto* s = get("scale")) {
        auto v = numbers(*s, f);
        // One number scales both axes alike.
        if (v.size() == 1) v.push_back(v[0]);
        if (v.size() == 2) local = local.then(Transform::scaleAbout(v[0], v[1], px, py));
    }
    // Each step acts on the result of the one before. Moving before rotating would swing the
    // offset round the pivot as well.
    if (auto* r = get("rotate")) local = local.then(Transform::rotateAbout(number(*r, f), px, py));
    if (auto* m = get("move")) {
        auto v = numbers(*m, f);
        if (v.size() == 2) local = local.then(Transform::translate(v[0], v[1]));
    }
    const Transform full = local.then(toSprite);
    if (auto* mirror = get("mirror"); mirror && mirror->IsBool() && mirror->GetBool()) {
        // Draw again reflected about the sprite's vertical centre line, for symmetric details.
        rapidjson::Document copy;
        copy.CopyFrom(layer, copy.GetAllocator());
        // The recursion below would never end if the copy still asked to be mirrored.
        copy.RemoveMember("mirror");
        // Sends x to width - x: in a sprite 64 wide, a point at 10 lands at 54.
        const Transform flip{-1, 0, 0, 1, width, 0};
        // Both calls start from the parent's placement, not from full, because the copy still
        // carries its own scale, rotation and move and applies them itself.
        drawLayer(canvas, copy, toSprite, f, width, error);
        drawLayer(canvas, copy, flip.then(toSprite), f, width, error);
        return;
    }
    if (auto* children = get("layers")) {
        drawLayers(canvas, *children, full, f, width, error);
        return;
    }
    if (auto* useRaw = get("use")) {
        // Another sprite's layers drawn here, with this sprite's vars.
        const rapidjson::Value* use = &resolve(*useRaw, f);
        auto it = use->IsString() ? _sprites.find(use->GetString()) : _sprites.end();
        // Sprites that use each other in a ring would recurse without end; the depth starts at 0
        // and may grow to 9.
        if (it == _sprites.end() || f.depth >= 9) return void(error = "\"use\" names no sprite (or nests too deep)");
        // A copy, so layers drawn after this one see their variables unchanged. Frame index and
        // count stay those of the sprite being rendered.
        Frame inner = f;
        inner.depth++;
        inner.vars[inner.depth] = it->second.vars;
        // Passes the used sprite's own width, so that its mirrored layers reflect about its own
        // centre.
        drawLayers(canvas, *it->second.layers, full, inner, float(it->second.width), error);
        return;
    }

    Shape shape;
    if (auto* c = get("circle")) {
        auto v = numbers(*c, f);
        if (v.size() != 3) return void(error = "circle needs [cx, cy, r]");
        shape = Shape::circle(v[0], v[1], v[2]);
    } else if (auto* e = get("ellipse")) {
        auto v = numbers(*e, f);
        if (v.size() != 4) return void(error = "ellipse needs [cx, cy, rx, ry]");
        shape = Shape::ellipse(v[0], v[1], v[2], v[3]);
    } else if (auto* r = get("rect")) {
        auto v = numbers(*r, f);
        if (v.size() != 4) return void(error = "rect needs [x, y, w, h]");
        const float round = get("round") ? number(*get("round"), f) : 0;
        shape = Shape::rect(v[0], v[1], v[2], v[3], round);
    } else if (auto* p = get("poly")) {
        auto v = numbers(*p, f);
        // The coordinates form one flat list, x then y for each corner, so a triangle has six
        // numbers.
        if (v.size() < 6 || v.size() % 2) return void(error = "poly needs at least three [x, y] pairs");
        shape = Shape::polygon(std::move(v));
    } else if (auto* l = get("line")) {
        auto v = numbers(*l, f);
        if (v.size() != 4) return void(error = "line needs [x0, y0, x1, y1]");
        shape = Shape::capsule(v[0], v[1], v[2], v[3], get("width") ? number(*get("width"), f, 2) : 2);
    } else if (auto* s = get("star")) {
        auto v = numbers(*s, f);
        if (v.size() != 5 || v[4] < 2 || v[4] > 64) return void(error = "star needs [cx, cy, r, inner, points]");
        // The angle is given in degrees. Taking off a quarter turn makes the first tip point
        // towards negative y when the angle is 0.
        const float start = (get("angle") ? number(*get("angle"), f) : 0) * TAU / 360 - TAU / 4;
        std::vector<float> xy;
        const int n = int(v[4]);
        // Corners alternate between the outer and the inner radius: five points give ten corners,
        // 36 degrees apart.
        for (int i = 0; i < n * 2; ++i) {
            const float a = start + TAU * float(i) / float(n * 2);
            const float rr = i % 2 ? v[3] : v[2];
            xy.push_back(v[0] + rr * std::cos(a));
            xy.push_back(v[1] + rr * std::sin(a));
        }
        shape = Shape::polygon(std::move(xy));
    } else {
        // A layer without a known shape draws nothing and is not reported.
        return;
    }

    DrawStyle style;
    if (auto* fill = get("fill")) {
        if (!paint(*fill, style.fill, f)) error = "unknown colour or paint in a layer";
    } else {
        // Without a fill the shape is white.
        style.fill.c0 = {1, 1, 1, 1};
    }
    if (auto* o = get("outline")) {
        // true takes the width set for the whole book, false gives none, and a number sets a width
        // for this layer.
        style.outlineWidth = o->IsBool() ? (o->GetBool() ? _outlineWidth : 0) : number(*o, f);
        style.outline = _outline;
        if (auto* oc = get("outlineColor"); oc && !color(*oc, style.outline, f)) error = "unknown outline colour";
    }
    if (auto* v = get("opacity")) style.opacity = number(*v, f, 1);
    if (auto* v = get("soft")) style.softness = number(*v, f);
    if (auto* v = get("shade")) style.shade = number(*v, f);
    if (auto* v = get("gloss")) style.gloss = number(*v, f);
    if (auto* v = get("add"); v && v->IsBool()) style.additive = v->GetBool();
    // full leads from the layer to the sprite; the canvas is given the way back, from the sprite
    // to the shape's own coordinates.
    canvas.draw(shape, style, full.inverse());
}

// An unknown name gives an empty image. After a mistake in a layer the picture is still returned
// with whatever could be drawn, so callers have to look at error too; it is written only on
// trouble and should start out empty.
Image ArtBook::render(const std::string& name, int frame, std::string& error) const {
    auto it = _sprites.find(name);
    if (it == _sprites.end()) {
        error = "no sprite " + name;
        return {};
    }
    const Sprite& s = it->second;
    Canvas canvas(s.width, s.height);
    std::string layerError;
    // The sprite's own variables take the first place at depth 0, where resolve() ends its search.
    drawLayers(canvas, *s.layers, Transform{}, Frame{frame, s.frames, {s.vars}, 0}, float(s.width), layerError);
    if (!layerError.empty()) error = "sprite " + name + ": " + layerError;
    return canvas.toImage();
}

}  // namespace contentgen
