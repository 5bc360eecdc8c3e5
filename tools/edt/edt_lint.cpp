/*
 * Examines a content folder as the game would read it and prints one line for each problem it
 * finds. lint() makes a PackLinter and calls run(), which works through a fixed series of passes.
 * Early passes collect names (frames, animations, particles, prototypes, groups) in shared sets,
 * and later passes look up references in them, so moving a pass ahead of its source would make
 * good names look missing. A problem does not stop the run; it is counted, and the count decides
 * the exit code. The component, coded and progression checks are given callbacks, so they report
 * and look up names through the same object.
 */
#include "tools/edt/edt_lint.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "behaviour/ai_script_check.hpp"
#include "data/animation_property.hpp"
#include "data/data_index_manager.hpp"
#include "data/data_utils.hpp"
#include "data/json_utils.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist_reader.hpp"
#include "engine/skeleton/skeleton_atlas.hpp"
#include "engine/skeleton/skeleton_data.hpp"
#include "engine/tiled/tmx_map_info.hpp"
#include "game/factory/component_registry.hpp"
#include "hud/controls/custom_control_impl.hpp"
#include "hud/egg_display.hpp"
#include "hud/hud_driver.hpp"
#include "hud/pickup_button.hpp"
#include "screens/alert_dialog.hpp"
#include "tools/edt/coded_lint.hpp"
#include "tools/edt/component_lint.hpp"
#include "tools/edt/pack_files.hpp"
#include "tools/edt/progression_lint.hpp"

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace edt {

namespace {

// The game's search paths, in its order.
const char* const SEARCH_FOLDERS[] = {"Character", "BG",       "Misc",   "Story", "UI",
                                      "Data",      "Missions", "Sounds", "fonts", "fx"};

// Names the game's code asks for; content must provide each.
const char* const SOUND_NAMES[] = {
    SoundDriver::JUMP,       SoundDriver::DOUBLEJUMP, SoundDriver::SHURIKEN,  SoundDriver::COIN,   SoundDriver::POWER,
    SoundDriver::DOORBUTTON, SoundDriver::PORTALIN,   SoundDriver::PORTALOUT, SoundDriver::STOMP,  SoundDriver::DIE,
    SoundDriver::MESSAGE,    SoundDriver::TADA,       SoundDriver::CLICK,     SoundDriver::WIN,    SoundDriver::LOSE,
    SoundDriver::TUKO,       SoundDriver::BOMB,       SoundDriver::EXPLOSION, SoundDriver::BOSSON, SoundDriver::BABAR1,
    SoundDriver::BABAR2};
// sounds() looks for one music track per entry, named after it: "noel" needs "noel.ogg".
const char* const WORLDS[] = {"babyland", "steampunk", "tholo", "empire", "noel"};
// Each must be a key of the index's "prototypes"; index() compares them once that member is known
// to be an object.
const char* const PROTOTYPES[] = {"checkpole",    "bulletexploding", "corpse",         "egg",          "straightbullet",
                                  "upwardbullet", "downwardbullet",  "bouncingbullet", "chasingbullet"};
// Keys that the index's "particles" must have.
const char* const PARTICLES[] = {"mobdying",          "fxmineexplosion",  "fxicyexplosion",      "fxgoldexplosion",
                                 "fxvacuumexplosion", HudDriver::COIN_FX, HudDriver::SHURIKEN_FX};
// Keys that animations.edt must have.
const char* const ANIMATIONS[] = {"char-idle", "char-walk", "char-jump", "char-attack", EggDisplay::NORMAL_EGG};
// Looked up among the animations of the skeleton in Vava.json, not in animations.edt.
const char* const HERO_ANIMATIONS[] = {"idle",         "run",           "jump",  "jump_on_wall", "land",
                                       "land_to_wall", "slice_on_wall", "sleep", "sucked"};
const char* const MIREL_FRAMES[] = {"mirel/circle.png", "mirel/shadow.9.png", "mirel/card-low.9.png",
                                    "mirel/card-medium.9.png", "mirel/card-high.9.png"};
// Looked up as files through the search folders; a sheet frame with the same name does not satisfy
// the check.
const char* const SINGLE_IMAGES[] = {"splash-960.png", "ico-loading0.png", "portal-fx.png"};
// A missing member is reported once in index(), and the pass for that member is then skipped.
const char* const INDEX_MEMBERS[] = {"prototypes", "groups", "bullets", "particles", "monster-images"};
// The hero leaves a won level in these; the demo worlds so far are all "babyland".
const char* const DEPARTURE_FRAMES[] = {"spaceship_grandpa-babyland.png", "spaceship_tuko-babyland.png",
                                        "spaceship_beam.png"};
// The touch controls and the layout editor's grip, in the sheets a level loads.
const char* const CONTROL_FRAMES[] = {CustomControlImpl::ACTION_NORMAL, CustomControlImpl::ACTION_PRESSED,
                                      CustomControlImpl::SHOOT_NORMAL, CustomControlImpl::SHOOT_PRESSED,
                                      "ctl-grip.png"};
// The heads-up display's pictures, in the same sheets.
const char* const HUD_FRAMES[] = {HudDriver::COIN_BAR,      HudDriver::TIME_BAR,        HudDriver::PAUSE_NORMAL,
                                  HudDriver::PAUSE_PRESSED, HudDriver::MISSIONS_NORMAL, HudDriver::MISSIONS_PRESSED,
                                  EggDisplay::BAR_FRAME,    PickupButton::BUBBLE_FRAME};
// Interface pictures built by name: the alert dialog's, and the runner's UI gallery's.
const char* const UI_FRAMES[] = {AlertDialog::FRAME_PICTURE,
                                 AlertDialog::LONG_BUTTON_NORMAL,
                                 AlertDialog::LONG_BUTTON_PRESSED,
                                 AlertDialog::SHORT_BUTTON_NORMAL,
                                 AlertDialog::SHORT_BUTTON_PRESSED,
                                 "aero-btnmusic-on.png",
                                 "aero-btnmusic-off.png",
                                 "aero-bar-achievement.png",
                                 "ui/slider-track.png",
                                 "ui/slider-thumb.png",
                                 "ui/icon-round.png"};
// checkAction() compares these exactly, including upper and lower case.
const char* const ACTION_TYPES[] = {"Animate", "RotateBy", "MoveBy", "ScaleTo", "Delay", "Repeat", "Sequence", "Spawn"};
// What the level loader needs of a map and of its background description.
constexpr float MAP_TILE = 48;
constexpr size_t BACKGROUND_LAYERS = 4;
// The highest piece count that is also a square: 64 pieces make a picture of 8 by 8.
constexpr int MAX_BACKGROUND_PIECES = 64;

std::string jsonError(const Lirana::JsonParseError& e) {
    return "not JSON (" + std::to_string(e.line) + ":" + std::to_string(e.column) + " " + e.message + ")";
}

// Why a text is not a JSON object as the game reads one; empty when it is.
std::string jsonProblem(const std::string& text, Value& out) {
    // A valid document whose root is a list, number or string is refused as well, because callers
    // go on to use `out` as a map.
    Lirana::JsonParseError error;
    if (!Lirana::JsonUtils::parse(text, out, &error)) return jsonError(error);
    return out.isMap() ? std::string() : "is not a JSON object";
}

// Returns a reference to one shared null value when the key is absent, so lookups can be chained
// without a test. An absent member and a member holding null look alike. The reference otherwise
// points into the map, which must outlive it.
const Value& field(const ValueMap& map, const std::string& key) {
    static const Value null;
    auto it = map.find(key);
    return it == map.end() ? null : it->second;
}

// Members in name order, so reports come out the same every run.
std::vector<std::pair<std::string, const Value*>> sorted(const ValueMap& map) {
    // Holds pointers to the values, not copies: the map must stay alive and unchanged while the
    // result is in use.
    std::vector<std::pair<std::string, const Value*>> out;
    for (auto& [k, v] : map) out.emplace_back(k, &v);
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

// One object serves one run. Its sets carry names from pass to pass and also suppress repeats, so
// a second run on the same object would skip sheets and backgrounds it has already seen.
class PackLinter {
public:
    // The name tables have to be filled before any check asks knownName() about a class or a
    // physics bit.
    PackLinter(std::string key, fs::path root, Streams io) : _key(std::move(key)), _root(std::move(root)), _io(io) {
        _enums.init();
    }

    int run() {
        std::error_code ec;
        if (!fs::is_directory(_root, ec)) {
            fileProblem(_root, ec ? ec.message() : "not a folder");
            // The count is fixed at one because fileProblem() has just printed the single problem
            // possible at this point.
            _io.out << "lint: 1 problem\n";
            return FAILED;
        }
        // Covers files that nothing refers to as well, while the later passes reach files by
        // following names.
        walkTree(
            _root, [this](const std::string& file, const std::string& what) { fileProblem(file, what); },
            [this](const fs::path& file) { checkText(file); });
        // sheets() comes first because picture checks need its frames and batches. animations()
        // comes before index(), whose prototypes name animations, and maps() comes after it, since
        // map objects name prototypes and groups.
        sheets();
        singleImages();
        images();
        animations();
        sounds();
        index();
        gameplay();
        skeleton();
        departure();
        interfaceFrames();
        maps();
        // Runs last, when the name sets are full and index() has passed the prototypes to
        // _components. The callbacks print and count through problem(), and a background already
        // examined for a map is not examined again.
        lintProgression({_key, _root, [this](auto& f, auto& w, auto& x) { problem(f, w, x); },
                         [this](auto& n, auto& f, auto& w) { return readEncoded(n, f, w); },
                         [this](auto& n) { return resolve(n); },
                         [this](auto& f, auto& s) { return frameResolves(f, s); },
                         [this](auto& p, auto& f) { checkBackground(p, f); }, _enums, _components.shopNeeds()});
        if (_problems == 0) {
            _io.out << "lint: " << _root.string() << ": no problems\n";
            return OK;
        }
        _io.out << "lint: " << _problems << " problem" << (_problems == 1 ? "" : "s") << "\n";
        return FAILED;
    }

private:
    // Does not filter repeats: a caller that may meet the same fault several times has to keep its
    // own record, as checkTileLayer() does.
    void problem(const std::string& file, const std::string& where, const std::string& what) {
        _io.out << file << ": " << where << ": " << what << "\n";
        ++_problems;
    }

    // "FILE: what is wrong" for a file as a whole; once per file and problem.
    void fileProblem(const fs::path& path, const std::string& what) {
        // Shows the path inside the content folder: for root "pack", "pack/UI/a.png" is shown as
        // "UI/a.png". The root itself gives ".", and a file elsewhere begins with ".." or has no
        // relative form; those are shown in full.
        std::string name = path.lexically_relative(_root).generic_string();
        if (name.empty() || name == "." || name.rfind("..", 0) == 0) name = path.generic_string();
        // The text walk and a later named read can both meet the same unreadable file, so the
        // printed line itself is the key for dropping repeats.
        if (!_fileProblems.insert(name + ": " + what).second) return;
        _io.out << name << ": " << what << "\n";
        ++_problems;
    }

    // A content file's bytes; a file that cannot be read is a problem of its own.
    std::optional<std::string> read(const fs::path& path) {
        // Callers just stop on an empty result, because the reason has already been printed here.
        std::string why;
        auto bytes = readContentFile(path, why);
        if (!bytes) fileProblem(path, why);
        return bytes;
    }

    // Text files of the pack (maps, tilesets, property lists, JSON, atlases) must be UTF-8.
    void checkText(const fs::path& path) {
        // Encoded ".edt" files are not text on disk, so they are left out here; readEncoded()
        // examines their strings after decoding.
        static const std::set<std::string> TEXT = {".tmx", ".tsx", ".plist", ".json", ".txt", ".atlas"};
        if (!TEXT.count(path.extension().string())) return;
        std::string why;
        auto bytes = readContentFile(path, why);
        if (!bytes) return fileProblem(path, why);
        // Tests whether there is a position, not its value, so damage at byte 0 is reported too.
        if (auto at = badUtf8(*bytes)) fileProblem(path, "not UTF-8 text (byte " + std::to_string(*at) + ")");
    }

    // Pictures and sounds go through the game's decoders (or header readers) once each.
    void checkMedia(const fs::path& path) {
        // The path text is the key, so one file should be spelled one way; checkMap() normalises
        // its tileset paths before calling.
        if (!_media.insert(path.string()).second) return;
        std::string why;
        auto bytes = readContentFile(path, why);
        // `why` carries the read error or, if the read went well, the result of the decoder, so
        // one test below serves both.
        if (bytes) why = mediaProblem(path.string(), *bytes);
        if (!why.empty()) fileProblem(path, why);
    }

    // A name as the game's file utilities find it: the first search folder that holds it. A folder
    // that fails for another reason than holding no such name is reported.
    std::optional<fs::path> resolve(const std::string& name) {
        // An unsafe name gives the same empty result as an absent file, so callers that do not
        // test for it first report it as missing.
        if (!engine::FileUtils::isSafeRelativeName(name)) return std::nullopt;
        for (const char* folder : SEARCH_FOLDERS) {
            fs::path p = _root / folder / name;
            std::error_code ec;
            // Finding a file also sends it through checkMedia(), so a mere question about a name
            // makes sure that the picture or sound behind it decodes. The search stops here, and a
            // file of the same name in a later folder is not looked at through this name.
            if (fs::is_regular_file(p, ec)) {
                checkMedia(p);
                return p;
            }
            // These two codes just mean that this folder does not hold the name. Other errors are
            // printed, and the search still goes on to the next folder.
            if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
                fileProblem(p, ec.message());
        }
        return std::nullopt;
    }

    // A file named beside another (a sheet's texture), else through the search paths.
    std::optional<fs::path> besideOrResolve(const fs::path& dir, const std::string& name) {
        std::error_code ec;
        // Tested before joining, because joining an absolute name to a folder drops the folder
        // altogether.
        if (!engine::FileUtils::isSafeRelativeName(name)) return std::nullopt;
        if (fs::is_regular_file(dir / name, ec)) {
            checkMedia(dir / name);
            return dir / name;
        }
        return resolve(name);
    }

    // Whether a sheet the given batch loads (or the always-loaded material sheet) has the frame; any
    // sheet when the scope is empty or names no batch.
    bool inScope(const std::string& frame, const std::string& scope) const {
        // With a "ui" batch listing "a.plist", scope "ui" accepts a frame from "a.plist" or the
        // material sheet and refuses one found only in a sheet of "game". The wider _frames set
        // holds the frames of all sheets read so far.
        auto batch = _batches.find(scope);
        if (scope.empty() || batch == _batches.end()) return _frames.count(frame) != 0;
        auto has = [&](const std::string& sheet) {
            // A sheet that could not be read has no entry here and counts as holding no frames.
            auto it = _sheetFrames.find(sheet);
            return it != _sheetFrames.end() && it->second.count(frame);
        };
        if (has("mirelres.plist")) return true;
        return std::any_of(batch->second.begin(), batch->second.end(), has);
    }

    // Sheets are asked first, so the file search and its media check run only for a name that no
    // suitable sheet has.
    bool frameResolves(const std::string& name, const std::string& scope = "") {
        return inScope(name, scope) || resolve(name);
    }

    // `from` and `where` name the place that refers to the file and are used only if it is
    // missing. Faults inside the file are reported under its own name.
    std::optional<Value> readEncoded(const std::string& name, const std::string& from, const std::string& where) {
        auto path = resolve(name);
        if (!path) {
            problem(from, where, "\"" + name + "\" is missing");
            return std::nullopt;
        }
        auto bytes = read(*path);
        if (!bytes) return std::nullopt;
        Value value;
        Lirana::JsonParseError error;
        auto status = Lirana::DataUtils::decode(_key, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                value, &error);
        if (status == Lirana::DataUtils::DecodeStatus::NOT_JSON) {
            problem(name, "(file)", "does not decode: " + jsonError(error));
            return std::nullopt;
        }
        if (status != Lirana::DataUtils::DecodeStatus::OK) {
            problem(name, "(file)", std::string("does not decode: ") + Lirana::DataUtils::describe(status));
            return std::nullopt;
        }
        // A file can decode to well-formed JSON and still carry broken bytes in its strings, so
        // the decoded members are searched as well. An empty path means that the root value itself
        // is the damaged string.
        if (auto bad = badUtf8Member(value)) {
            problem(name, bad->empty() ? "(root)" : *bad, "not UTF-8 text: the file is damaged");
            return std::nullopt;
        }
        return value;
    }

    // The result is the caller's own map, so it must be kept in a local variable for as long as
    // references from field() or pointers from sorted() are in use.
    std::optional<ValueMap> readEncodedMap(const std::string& name, const std::string& from, const std::string& where) {
        auto v = readEncoded(name, from, where);
        if (!v) return std::nullopt;
        if (!v->isMap()) {
            problem(name, "(root)", "is not an object");
            return std::nullopt;
        }
        return v->asValueMap();
    }

    // `found` is set only on success. Callers use its folder to look for a texture lying beside
    // the property list.
    std::optional<ValueMap> readPlist(const std::string& name, const std::string& from, const std::string& where,
                                      fs::path* found = nullptr) {
        auto path = resolve(name);
        if (!path) {
            problem(from, where, "\"" + name + "\" is missing");
            return std::nullopt;
        }
        auto text = read(*path);
        if (!text) return std::nullopt;
        auto parsed = engine::PlistReader::parse(*text);
        if (!parsed.ok() || !parsed.value.isMap()) {
            problem(name, "(file)", "is not a property list: " + (parsed.ok() ? "not a dict" : parsed.error));
            return std::nullopt;
        }
        if (found) *found = *path;
        return parsed.value.asValueMap();
    }

    // A sheet's texture and frames; the frames become known names for every later check.
    void sheet(const std::string& name, const std::string& from, const std::string& where) {
        if (_sheets.count(name)) return;
        // Entered before the file is read, so a broken or missing sheet that several batches list
        // is reported just once.
        _sheets.insert(name);
        fs::path path;
        auto dict = readPlist(name, from, where, &path);
        if (!dict) return;
        const Value& frames = field(*dict, "frames");
        // A sheet without frames is reported, but the check goes on, so a missing texture shows up
        // in the same run.
        if (!frames.isMap() || frames.asValueMap().empty()) problem(name, "frames", "no frames");
        if (frames.isMap()) {
            for (auto& [frame, _] : frames.asValueMap()) {
                _frames.insert(frame);
                // Kept per sheet as well as in the common set, because inScope() must know which
                // sheet a frame came from.
                _sheetFrames[name].insert(frame);
            }
        }
        const Value& meta = field(*dict, "metadata");
        std::string texture = meta.isMap() ? field(meta.asValueMap(), "textureFileName").asString() : "";
        if (texture.empty()) {
            problem(name, "metadata.textureFileName", "missing");
            return;
        }
        // Tested apart from the lookup, which gives the same empty answer for an unsafe name and
        // an absent file and would lead to a misleading message.
        if (!engine::FileUtils::isSafeRelativeName(texture)) {
            problem(name, "metadata.textureFileName", "\"" + texture + "\" is not a safe relative name");
        } else if (!besideOrResolve(path.parent_path(), texture)) {
            problem(name, "metadata.textureFileName", "\"" + texture + "\" is missing");
        }
    }

    void sheets() {
        auto path = resolve("batches.json");
        auto text = path ? read(*path) : std::nullopt;
        Value batches;
        // `why` stays empty when the file exists but could not be read, because read() has
        // reported that already. `batches` is then still null, and both branches below are
        // skipped.
        std::string why = !path ? "is missing" : !text ? "" : jsonProblem(*text, batches);
        if (!why.empty()) {
            problem("batches.json", "(file)", why);
        } else if (batches.isMap()) {
            for (const char* key : {"ui", "game"}) {
                if (!field(batches.asValueMap(), key).isVector()) problem("batches.json", key, "missing or not a list");
            }
            // "ui" and "game" are required, but a list under another key is loaded too and becomes
            // a scope of its own.
            for (auto& [key, list] : sorted(batches.asValueMap())) {
                if (!list->isVector()) continue;
                const ValueVector& sheets = list->asValueVector();
                for (size_t i = 0; i < sheets.size(); ++i) {
                    // Recorded before sheet() is called, which returns early for a sheet already
                    // seen; a sheet shared by two batches must still belong to both.
                    _batches[key].push_back(sheets[i].asString());
                    sheet(sheets[i].asString(), "batches.json", key + "[" + std::to_string(i) + "]");
                }
            }
        }
        // Loaded without being listed in a batch, which matches inScope() accepting its frames in
        // every scope.
        sheet("mirelres.plist", "(game)", "material sheet");
        for (const char* frame : MIREL_FRAMES) {
            if (!_frames.count(frame)) problem("mirelres.plist", "frames", std::string("no frame \"") + frame + "\"");
        }
    }

    void singleImages() {
        for (const char* name : SINGLE_IMAGES) {
            if (!resolve(name)) problem("(game)", "image", std::string("\"") + name + "\" is missing");
        }
    }

    // The frames of an animation record; false when the record is invalid.
    bool animationFrames(const ValueMap& record, std::vector<std::string>& frames) {
        // A "frames" list wins over a prefix. Items that are not strings are passed over, so a
        // list without strings gives success with no frames, and checkAnimation() reports that as
        // "no frames".
        const Value& list = field(record, "frames");
        if (list.isVector()) {
            for (auto& f : list.asValueVector()) {
                if (f.isString()) frames.push_back(f.asString());
            }
            return true;
        }
        const std::string prefix = field(record, "prefix").asString();
        if (prefix.empty()) return false;
        const Value& countValue = field(record, "count");
        // Without a count there is one frame. Prefix "run-" with count 3 gives "run-0.png",
        // "run-1.png" and "run-2.png"; a zero or negative count gives none.
        const int count = countValue.isNull() ? 1 : countValue.asInt();
        // The cap keeps an enormous count from filling memory and flooding the report;
        // checkAnimation() reports the excess as a problem of its own.
        for (int i = 0; i < std::min(count, AnimationProperty::MAX_FRAMES); ++i)
            frames.push_back(prefix + std::to_string(i) + ".png");
        return true;
    }

    void checkAnimation(const ValueMap& record, const std::string& file, const std::string& where,
                        const std::string& scope = "") {
        std::vector<std::string> frames;
        if (!animationFrames(record, frames)) {
            problem(file, where, "neither \"frames\" nor a \"prefix\"");
            return;
        }
        if (frames.empty()) problem(file, where, "no frames");
        // The game refuses these as it reads them.
        const Value& countValue = field(record, "count");
        // The count matters only when no "frames" list replaces it.
        if (!field(record, "frames").isVector() && !countValue.isNull() &&
            countValue.asInt() > AnimationProperty::MAX_FRAMES) {
            problem(file, where + ".count", "more than " + std::to_string(AnimationProperty::MAX_FRAMES) + " frames");
        }
        const Value& delay = field(record, "delay");
        // An absent delay is accepted. Writing the test as "not greater than zero" also catches
        // NaN, which fails every comparison; infinity passes that test and needs the second one.
        if (!delay.isNull() && (!(delay.asFloat() > 0) || !std::isfinite(delay.asFloat()))) {
            problem(file, where + ".delay", "not a positive number of seconds");
        }
        for (auto& f : frames) {
            if (frameResolves(f, scope)) continue;
            problem(
                file, where,
                "frame \"" + f + "\" is in no " + (scope.empty() ? "" : "\"" + scope + "\" ") + "sheet and no file");
        }
    }

    void images() {
        auto catalogue = readEncodedMap("images.edt", "(game)", "image catalogue");
        if (!catalogue) return;
        for (const char* group : {"ui", "game"}) {
            if (!field(*catalogue, group).isMap()) problem("images.edt", group, "group missing");
        }
        // The group name is also used as the scope, so pictures in group "ui" must come from
        // sheets that the "ui" batch loads. A group without a batch of that name may use any
        // sheet.
        for (auto& [group, images] : sorted(*catalogue)) {
            if (!images->isMap()) continue;
            for (auto& [name, record] : sorted(images->asValueMap())) {
                const std::string where = group + "." + name;
                if (!record->isMap()) continue;
                const ValueMap& r = record->asValueMap();
                // An animated record is judged by its "animation" alone, so the plain picture name
                // below is not asked for.
                if (field(r, "animating").asBool()) {
                    const Value& anim = field(r, "animation");
                    if (!anim.isMap())
                        problem("images.edt", where + ".animation", "missing");
                    else
                        checkAnimation(anim.asValueMap(), "images.edt", where + ".animation", group);
                    continue;
                }
                const std::string frame = field(r, "name").asString();
                const Value& batched = field(r, "batched");
                if (frame.empty()) {
                    problem("images.edt", where + ".name", "empty");
                } else if (batched.isNull() || batched.asBool()) {
                    // A record without "batched" counts as batched. Two tests give two messages:
                    // the frame exists nowhere, or it exists only in sheets that are not loaded
                    // for this group.
                    if (!_frames.count(frame)) {
                        problem("images.edt", where + ".name", "\"" + frame + "\" is in no sheet");
                    } else if (!inScope(frame, group)) {
                        problem(
                            "images.edt", where + ".name",
                            "\"" + frame + "\" is in no sheet of the \"" + group + "\" batch, which loads this group");
                    }
                } else if (!resolve(frame)) {
                    problem("images.edt", where + ".name", "file \"" + frame + "\" is missing");
                }
            }
        }
    }

    void animations() {
        auto catalogue = readEncodedMap("animations.edt", "(game)", "animation catalogue");
        if (!catalogue) return;
        for (auto& [name, record] : sorted(*catalogue)) {
            if (!record->isMap()) {
                problem("animations.edt", name, "not an object");
                continue;
            }
            // Entered before the record is examined, so an animation with a fault is reported
            // where it is defined and not again at each place that uses it.
            _animations.insert(name);
            checkAnimation(record->asValueMap(), "animations.edt", name);
        }
        for (const char* name : ANIMATIONS) {
            if (!catalogue->count(name)) problem("animations.edt", name, "missing (the game uses it)");
        }
    }

    void sounds() {
        auto catalogue = readEncodedMap("sounds-android.edt", "(game)", "sound catalogue");
        if (catalogue) {
            for (auto& [name, file] : sorted(*catalogue)) {
                if (!file->isString()) continue;
                if (!resolve(file->asString()))
                    problem("sounds-android.edt", name, "\"" + file->asString() + "\" is missing");
            }
            for (const char* name : SOUND_NAMES) {
                if (!catalogue->count(name)) problem("sounds-android.edt", name, "missing (the game plays it)");
            }
        }
        // Stands outside the catalogue test, so missing music is reported even when the sound
        // catalogue cannot be read.
        for (const char* world : WORLDS) {
            const std::string track = std::string(world) + ".ogg";
            if (!resolve(track)) problem("(game)", "music", "\"" + track + "\" is missing");
        }
    }

    // Looks the name up and then asks for the name of the value found. Only an exact round trip
    // counts, so a value that has no name, or that belongs to a different name, exposes an unknown
    // one.
    template <typename E>
    bool knownName(const std::string& name) const {
        const auto& adapter = _enums.adapter<E>();
        const std::string* back = adapter.getNameByValue(adapter.getValueByName(name));
        return back && *back == name;
    }

    template <typename E>
    void checkNames(const Value& value, const std::string& file, const std::string& where, bool list) {
        if (!value.isString()) return;
        const std::string text = value.asString();
        // An empty list means no bits at all and is fine. A single name gets no such exception: an
        // empty text is looked up like any other.
        if (list && text.empty()) return;
        std::vector<std::string> names;
        size_t start = 0;
        while (true) {
            // Splits at each bar. For "A|B" the first bar is at 1 and gives "A", the search starts
            // again at 2, finds none and takes the rest, "B". A trailing bar leaves an empty last
            // name, which is looked up too.
            size_t bar = list ? text.find('|', start) : std::string::npos;
            names.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        for (auto& n : names) {
            if (!knownName<E>(n)) problem(file, where, "unknown name \"" + n + "\"");
        }
    }

    // Image names in a node description and its children.
    void checkNode(const ValueMap& node, const std::string& file, const std::string& where) {
        // Everything is checked against the "game" scope, since these nodes are drawn in a level.
        // An empty or absent name means that the node has no picture.
        const std::string image = field(node, "image").asString();
        if (!image.empty() && !frameResolves(image, "game")) {
            problem(file, where + ".image", "\"" + image + "\" is in no \"game\" sheet and no file");
        }
        const std::string particle = field(node, "particle").asString();
        // Relies on index() having entered all particle names before it reads the first prototype.
        if (!particle.empty() && !_particles.count(particle)) {
            problem(file, where + ".particle", "\"" + particle + "\" is not in the index's particles");
        }
        const Value& action = field(node, "action");
        if (action.isMap()) checkAction(action.asValueMap(), file, where + ".action");
        // Children sit in a list under "node" and are checked by the same method. The path grows
        // with each step, so a report can read "render.node[0].node[2].image".
        const Value& children = field(node, "node");
        if (!children.isVector()) return;
        for (size_t i = 0; i < children.asValueVector().size(); ++i) {
            const Value& c = children.asValueVector()[i];
            if (c.isMap()) checkNode(c.asValueMap(), file, where + ".node[" + std::to_string(i) + "]");
        }
    }

    // An action the game builds none of is dropped without a word: the node would just stand still.
    void checkAction(const ValueMap& action, const std::string& file, const std::string& where) {
        const std::string type = field(action, "type").asString();
        // An absent type reads as an empty text and is reported as unknown too. The check stops
        // there, because the type decides which other members have a meaning.
        if (std::none_of(std::begin(ACTION_TYPES), std::end(ACTION_TYPES), [&](const char* t) { return type == t; })) {
            problem(file, where + ".type", "unknown action type \"" + type + "\"");
            return;
        }
        if (type == "Animate") {
            const Value& anim = field(action, "animation");
            if (!anim.isMap())
                problem(file, where + ".animation", "missing");
            else if (!_animations.count(field(anim.asValueMap(), "name").asString()))
                checkAnimation(anim.asValueMap(), file, where + ".animation", "game");
        }
        // "Repeat" wraps a single action, while "Sequence" and "Spawn" hold a list. Each inner
        // action is checked in the same way, so nesting may go as deep as the data does.
        const Value& inner = field(action, "innerAction");
        if (type == "Repeat" && inner.isMap()) checkAction(inner.asValueMap(), file, where + ".innerAction");
        const Value& list = field(action, "innerActions");
        if ((type == "Sequence" || type == "Spawn") && list.isVector()) {
            for (size_t i = 0; i < list.asValueVector().size(); ++i) {
                const Value& a = list.asValueVector()[i];
                if (a.isMap()) checkAction(a.asValueMap(), file, where + ".innerActions[" + std::to_string(i) + "]");
            }
        }
    }

    // Serves index prototypes, group members and the coded check's callback. An empty `where`
    // leaves paths bare, as in "render.image"; "members[2]" turns that into
    // "members[2].render.image".
    void checkPrototype(const ValueMap& proto, const std::string& file, const std::string& where) {
        const std::string at = where.empty() ? "" : where + ".";
        for (auto& [member, value] : sorted(proto)) {
            if (!value->isMap()) continue;
            if (member == ComponentRegistry::INIT) {
                // Each key under init must name a kind that has an init phase, and the prototype
                // must also declare that component beside init; a phase for an undeclared
                // component is reported.
                for (auto& [kind, _] : sorted(value->asValueMap())) {
                    const auto* k = ComponentRegistry::find(kind);
                    if (!k || !k->initPhase)
                        problem(file, at + "init." + kind, "not a component kind with an init phase");
                    else if (!proto.count(kind))
                        problem(file, at + "init." + kind, "the prototype declares no such component");
                }
                continue;
            }
            const auto* k = ComponentRegistry::find(member);
            // The registry may know a kind that cannot be declared in data, so being found is not
            // enough.
            if (!k || !k->declarable) {
                problem(file, at + member, "not a component kind");
                continue;
            }
            const ValueMap& c = value->asValueMap();
            if (member == "render") checkNode(c, file, at + "render");
            if (member == "animation") {
                const Value& map = field(c, "map");
                if (map.isMap()) {
                    for (auto& [state, anim] : sorted(map.asValueMap())) {
                        // A state maps to a catalogue name or to an inline animation. An inline
                        // one that names a catalogue entry is left to the catalogue's own check.
                        if (anim->isString() && !_animations.count(anim->asString())) {
                            problem(file, at + "animation.map." + state,
                                    "\"" + anim->asString() + "\" is not in animations.edt");
                        } else if (anim->isMap() && !_animations.count(field(anim->asValueMap(), "name").asString())) {
                            checkAnimation(anim->asValueMap(), file, at + "animation.map." + state, "game");
                        }
                    }
                }
            }
            if (member == "physics") checkPhysics(c, file, at + "physics");
            if (member == "pickup") checkNames<PickupClass>(field(c, "class"), file, at + "pickup.class", false);
            if (member == "checkpoint")
                checkNames<CheckPointClass>(field(c, "class"), file, at + "checkpoint.class", false);
            if (member == "button") checkNames<ButtonClass>(field(c, "class"), file, at + "button.class", false);
            if (member == "hazard") checkNames<HazardClass>(field(c, "class"), file, at + "hazard.class", false);
        }
        // The bullet class sits in the init phase rather than in a declared component, so the loop
        // above does not reach it.
        const Value& init = field(proto, ComponentRegistry::INIT);
        if (init.isMap()) {
            const Value& bullet = field(init.asValueMap(), "bullet");
            if (bullet.isMap())
                checkNames<BulletClass>(field(bullet.asValueMap(), "class"), file, at + "init.bullet.class", false);
        }
        // These checks need the prototype as a whole, so they run once after the members have been
        // examined one by one.
        checkBehaviour(proto, file, at);
        _components.checkPrototype(proto, file, at);
        _coded.checkPrototype(proto, file, at);
    }

    // The behaviour script and a checkpoint's command, as the game builds them.
    void checkBehaviour(const ValueMap& proto, const std::string& file, const std::string& at) {
        // The script may name other prototypes, and the second callback answers from _prototypes.
        // That set must therefore be complete before the first prototype is examined.
        AiScriptCheck check([&](const std::string& where, const std::string& what) { problem(file, where, what); },
                            [this](const std::string& name) { return _prototypes.count(name) != 0; });
        const Value& init = field(proto, ComponentRegistry::INIT);
        // The shared null value stands in when there is no init phase, so one isMap() test covers
        // an absent phase and an absent script.
        const Value& ai = init.isMap() ? field(init.asValueMap(), "ai") : Value::Null;
        if (ai.isMap()) check.checkScript(ai.asValueMap(), at + "init.ai");
        const Value& checkpoint = field(proto, "checkpoint");
        const Value& command = checkpoint.isMap() ? field(checkpoint.asValueMap(), "command") : Value::Null;
        if (command.isMap()) check.checkCommand(command.asValueMap(), at + "checkpoint.command");
    }

    void checkPhysics(const ValueMap& physics, const std::string& file, const std::string& where) {
        const Value& body = field(physics, "body");
        if (!body.isMap()) {
            problem(file, where + ".body", "missing");
            return;
        }
        // A body is required but its fixtures are optional: without a list there is nothing more
        // to check.
        const Value& fixtures = field(body.asValueMap(), "fixtures");
        if (!fixtures.isVector()) return;
        for (size_t i = 0; i < fixtures.asValueVector().size(); ++i) {
            const Value& f = fixtures.asValueVector()[i];
            if (!f.isMap()) continue;
            const std::string at = where + ".body.fixtures[" + std::to_string(i) + "]";
            const ValueMap& fm = f.asValueMap();
            // The two bit members may join several names with bars, while the tag is one name.
            checkNames<PhysicsBit>(field(fm, "catBits"), file, at + ".catBits", true);
            checkNames<PhysicsBit>(field(fm, "maskBits"), file, at + ".maskBits", true);
            checkNames<PhysicsTag>(field(fm, "tag"), file, at + ".tag", false);
            // An absent kind means "solidbox", so it must not be reported as unknown.
            const std::string kind = field(fm, "kind").isNull() ? "solidbox" : field(fm, "kind").asString();
            static const std::set<std::string> kinds = {"solidbox", "edgebox", "polygon", "chain", "circle"};
            if (!kinds.count(kind)) problem(file, at + ".kind", "unknown fixture kind \"" + kind + "\"");
        }
    }

    void index() {
        auto idx = readEncodedMap("index.edt", "(game)", "data index");
        if (!idx) return;
        // A missing member is reported and the rest of the index is still examined; the sections
        // below test their own member again before using it.
        for (const char* member : INDEX_MEMBERS) {
            if (!field(*idx, member).isMap()) problem("index.edt", member, "missing or not an object");
        }
        // Particles first: render descriptions refer to them.
        const Value& particles = field(*idx, "particles");
        if (particles.isMap()) {
            for (auto& [name, file] : sorted(particles.asValueMap())) {
                // Entered before its file is read, so a particle with a broken file is not
                // reported a second time as unknown by each node that uses it.
                _particles.insert(name);
                fs::path path;
                auto d = readPlist(file->asString(), "index.edt", "particles." + name, &path);
                if (!d) continue;
                const std::string texture = field(*d, "textureFileName").asString();
                // Picture data held in the list itself makes the texture file unnecessary, and
                // without a texture name there is nothing to look for.
                if (!field(*d, "textureImageData").asString().empty() || texture.empty()) continue;
                if (!besideOrResolve(path.parent_path(), texture)) {
                    problem(file->asString(), "textureFileName", "\"" + texture + "\" is missing");
                }
            }
        }
        for (const char* name : PARTICLES) {
            if (!_particles.count(name))
                problem("index.edt", std::string("particles.") + name, "missing (the game uses it)");
        }
        const Value& protos = field(*idx, "prototypes");
        if (protos.isMap()) {
            // All names first: a behaviour may shoot or become a prototype listed after its own.
            for (auto& [name, base] : protos.asValueMap()) _prototypes.insert(name);
            // The value is a base name: ".edt" is added to get the file. Order no longer affects
            // the lookups here and serves only a steady report.
            for (auto& [name, base] : sorted(protos.asValueMap())) {
                _prototypes.insert(name);
                const std::string file = base->asString() + ".edt";
                if (auto p = readEncodedMap(file, "index.edt", "prototypes." + name)) {
                    checkPrototype(*p, file, "");
                    // Reached only for a file that could be read, so _components knows no more
                    // than the prototypes that really loaded.
                    _components.remember(name, *p);
                }
            }
            // Inside the object test, so a missing "prototypes" member gives one report and not
            // one for each required name as well.
            for (const char* name : PROTOTYPES) {
                if (!protos.asValueMap().count(name)) {
                    problem("index.edt", std::string("prototypes.") + name, "missing (the game builds it by name)");
                }
            }
        }
        const Value& groups = field(*idx, "groups");
        if (groups.isMap()) {
            for (auto& [name, base] : sorted(groups.asValueMap())) {
                // Kept for the maps, where an object may name a group in place of a prototype.
                _groups.insert(name);
                const std::string file = base->asString() + ".edt";
                auto g = readEncodedMap(file, "index.edt", "groups." + name);
                if (!g) continue;
                _components.checkGroup(*g, file);
                const Value& members = field(*g, "members");
                if (!members.isVector()) continue;
                for (size_t i = 0; i < members.asValueVector().size(); ++i) {
                    const Value& m = members.asValueVector()[i];
                    const std::string where = "members[" + std::to_string(i) + "]";
                    if (!m.isMap()) continue;
                    if (!field(m.asValueMap(), "group").isMap())
                        problem(file, where, "declares no \"group\" component");
                    // A member is a full prototype and gets the same checks, even if the "group"
                    // component just tested for is absent.
                    checkPrototype(m.asValueMap(), file, where);
                }
            }
        }
        const Value& bullets = field(*idx, "bullets");
        if (bullets.isMap()) {
            for (auto& [cls, base] : sorted(bullets.asValueMap())) {
                if (!knownName<BulletClass>(cls)) problem("index.edt", "bullets." + cls, "unknown bullet class");
                const std::string file = base->asString() + ".edt";
                auto b = readEncodedMap(file, "index.edt", "bullets." + cls);
                if (!b) continue;
                const Value& start = field(*b, "start");
                // Two pairs of numbers are needed: [[1, 5], [2, 6]] passes, while [[1, 5]] fails
                // on its size. `ok` is part of the loop condition, so the loop is not entered for
                // a short list and stops at the first bad pair. Further entries are not examined.
                bool ok = start.isVector() && start.asValueVector().size() >= 2;
                for (size_t i = 0; ok && i < 2; ++i) {
                    const Value& v = start.asValueVector()[i];
                    ok = v.isVector() && v.asValueVector().size() >= 2 && v.asValueVector()[0].isNumber() &&
                         v.asValueVector()[1].isNumber();
                }
                if (!ok) problem(file, "start", "needs two [x, y] impulses");
            }
        }
        const Value& monsters = field(*idx, "monster-images");
        if (monsters.isMap()) {
            for (auto& [name, record] : sorted(monsters.asValueMap())) {
                const std::string image = record->isMap() ? field(record->asValueMap(), "image").asString() : "";
                // The mission lists show it on the interface screens and in the level's dialogs.
                for (const char* batch : {"ui", "game"}) {
                    // The picture must be available in both batches, so a frame found only in a
                    // "ui" sheet is reported for "game" unless a file of that name exists.
                    if (image.empty() || frameResolves(image, batch)) continue;
                    problem("index.edt", "monster-images." + name + ".image",
                            "\"" + image + "\" is in no \"" + batch + "\" sheet and no file");
                }
            }
        }
    }

    void gameplay() {
        auto g = readEncodedMap("gameplay.edt", "(game)", "gameplay constants");
        if (!g) return;
        const Value& saveme = field(*g, "saveme");
        // The order of the tests matters: each one makes sure that the next may treat the value as
        // a map or a list.
        if (!saveme.isMap() || !field(saveme.asValueMap(), "prices").isVector() ||
            field(saveme.asValueMap(), "prices").asValueVector().empty()) {
            problem("gameplay.edt", "saveme.prices", "missing or empty");
        }
        const Value& packs = field(*g, "packs");
        if (!packs.isMap()) {
            problem("gameplay.edt", "packs", "missing");
            return;
        }
        const Value& coins = field(packs.asValueMap(), "coins");
        if (!coins.isVector()) problem("gameplay.edt", "packs.coins", "missing");
        // The list test is repeated in the loop condition because a missing list has been reported
        // without leaving the method.
        for (size_t i = 0; coins.isVector() && i < coins.asValueVector().size(); ++i) {
            const Value& p = coins.asValueVector()[i];
            if (!p.isMap() || !field(p.asValueMap(), "for").isNumber() || !field(p.asValueMap(), "get").isNumber()) {
                problem("gameplay.edt", "packs.coins[" + std::to_string(i) + "]", "needs \"for\" and \"get\"");
            }
        }
        for (const char* reward : {"fblike", "fbshare", "twshare"}) {
            const Value& r = field(packs.asValueMap(), reward);
            // "cash" must be a real true or false. A number, a text or an absent member has a
            // different type and is reported.
            if (!r.isMap() || !field(r.asValueMap(), "get").isNumber() ||
                field(r.asValueMap(), "cash").getType() != Value::Type::BOOLEAN) {
                problem("gameplay.edt", std::string("packs.") + reward, "needs \"get\" and a true or false \"cash\"");
            }
        }
    }

    // The hero: every region its skins use is in the atlas, and it has the animations the hero plays.
    void skeleton() {
        // The two files are of no use without each other, so one message covers the absence of
        // either or both.
        auto jsonPath = resolve("Vava.json");
        auto atlasPath = resolve("Vava.atlas");
        if (!jsonPath || !atlasPath) {
            problem("(game)", "hero", "\"Vava.json\" and \"Vava.atlas\" are needed");
            return;
        }
        // What the engine's skeleton reader refuses, the hero cannot be drawn from.
        const auto atlasBytes = read(*atlasPath), jsonBytes = read(*jsonPath);
        // Both files are read before either is tested, so two unreadable files are both reported
        // in one run.
        if (!atlasBytes || !jsonBytes) return;
        const std::string& atlasText = *atlasBytes;
        const std::string& jsonText = *jsonBytes;
        std::string error;
        if (!engine::SkeletonAtlas::parse(atlasText, "", error))
            problem("Vava.atlas", "(file)", "unreadable: " + error);
        error.clear();
        if (!engine::SkeletonData::parse(jsonText, 1.0f, error)) problem("Vava.json", "(file)", "unreadable: " + error);
        std::set<std::string> regions;
        std::string page;
        std::istringstream atlas(atlasText);
        for (std::string line; std::getline(atlas, line);) {
            // Picks out the bare names. Blank lines, indented lines and lines with a colon, such
            // as "size: 64,64", are details of a page or region. Of what remains, the first line
            // is the page picture and the others are regions.
            if (line.empty() || line[0] == ' ' || line.find(':') != std::string::npos) continue;
            if (page.empty())
                page = line;  // the first name is the page's picture
            else
                regions.insert(line);
        }
        if (page.empty() || !besideOrResolve(atlasPath->parent_path(), page)) {
            problem("Vava.atlas", "page", "\"" + page + "\" is missing");
        }
        Value doc;
        // Parsed again as plain JSON because the skin check below needs the raw members; the root
        // must be an object for that.
        if (std::string why = jsonProblem(jsonText, doc); !why.empty()) {
            problem("Vava.json", "(file)", why);
            return;
        }
        const Value& skins = field(doc.asValueMap(), "skins");
        if (skins.isMap()) {
            for (auto& [skin, slots] : sorted(skins.asValueMap())) {
                if (!slots->isMap()) continue;
                for (auto& [slot, attachments] : sorted(slots->asValueMap())) {
                    if (!attachments->isMap()) continue;
                    for (auto& [att, record] : sorted(attachments->asValueMap())) {
                        // An attachment uses the region of its own name unless its record gives a
                        // path: "arm" with path "left/arm" needs the region "left/arm".
                        std::string region = att;
                        if (record->isMap()) {
                            const std::string path = field(record->asValueMap(), "path").asString();
                            if (!path.empty()) region = path;
                        }
                        if (!regions.count(region)) {
                            problem("Vava.json", "skins." + skin + "." + slot + "." + att,
                                    "region \"" + region + "\" is not in Vava.atlas");
                        }
                    }
                }
            }
        }
        const Value& anims = field(doc.asValueMap(), "animations");
        for (const char* name : HERO_ANIMATIONS) {
            // If there is no "animations" object at all, each required name is reported as
            // missing.
            if (!anims.isMap() || !anims.asValueMap().count(name)) {
                problem("Vava.json", std::string("animations.") + name, "missing (the hero plays it)");
            }
        }
    }

    // The level maps under Maps/: what the level loader reads of them, and the background each names.
    void maps() {
        std::error_code ec;
        const fs::path folder = _root / "Maps";
        // A pack without level maps is acceptable, so an absent folder is no problem.
        if (!fs::is_directory(folder, ec)) return;
        std::vector<fs::path> files;
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".tmx") files.push_back(it->path());
        // The maps found before the error are still checked after this report.
        if (ec) fileProblem(folder, "cannot read: " + ec.message());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) checkMap(path, "Maps/" + path.filename().string());
    }

    void checkMap(const fs::path& path, const std::string& file) {
        const auto text = read(path);
        if (!text) return;
        // The second argument is the map's own folder as an absolute path with a closing slash, so
        // it does not depend on the working directory.
        engine::TMXParseResult parsed = engine::parseTMX(*text, fs::absolute(path.parent_path()).string() + "/");
        if (!parsed.map) {
            problem(file, "(file)", "unreadable: " + parsed.error);
            return;
        }
        const engine::TMXMapInfo& map = *parsed.map;
        if (map.tileSize.width != MAP_TILE || map.tileSize.height != MAP_TILE) {
            problem(file, "tilewidth",
                    "tiles are " + std::to_string(int(map.tileSize.width)) + " x " +
                        std::to_string(int(map.tileSize.height)) + "; one tile is one metre of 48 x 48");
        }
        std::error_code ec;
        for (const auto& tileset : map.tilesets) {
            if (tileset->imageSource.empty()) continue;
            // The image path is tested as it stands, without the search folders. It is normalised
            // for checkMedia() so that different spellings of one picture share one entry.
            if (!fs::is_regular_file(tileset->imageSource, ec))
                problem(file, "tileset " + tileset->name, "image \"" + tileset->imageSource + "\" is missing");
            else
                checkMedia(fs::path(tileset->imageSource).lexically_normal());
        }
        const Value& time = field(map.properties, "time");
        // An absent time is accepted. The form of the test also refuses NaN.
        if (!time.isNull() && !(time.asFloat() > 0))
            problem(file, "properties.time", "not a positive number of seconds");
        checkMapGroups(map, file);
        _components.checkMap(map, file);
        // An egg tile without a "prototype" property stands for "egg". The gold layer has no such
        // fallback, so a tile there that names no prototype is passed over.
        checkTileLayer(map, "Egg", "egg", file);
        checkTileLayer(map, "Golds", "", file);
        const std::string prefix = field(map.properties, "bg").asString();
        // The remaining checks build file names from this prefix, so without it there is nothing
        // more to examine.
        if (prefix.empty()) {
            problem(file, "properties.bg", "missing: the prefix of the level's background");
            return;
        }
        checkBackground(prefix, file);
        for (const char* group : {"BG1", "BG2"}) {
            for (const auto* objects : groupsNamed(map, group)) {
                for (const Value& o : objects->objects) {
                    const std::string name = field(o.asValueMap(), "name").asString();
                    // The file name joins prefix, object name and ".png": prefix "sky-" and object
                    // "tree" need "sky-tree.png".
                    if (!resolve(prefix + name + ".png"))
                        problem(file, std::string(group) + "." + name, "\"" + prefix + name + ".png\" is missing");
                }
            }
        }
    }

    // Several groups in a map may share a name, so all of them are returned. The pointers lead
    // into `map` and are valid only as long as it lives.
    static std::vector<const engine::TMXObjectGroupInfo*> groupsNamed(const engine::TMXMapInfo& map,
                                                                      const std::string& name) {
        std::vector<const engine::TMXObjectGroupInfo*> out;
        for (const auto& g : map.objectGroups)
            if (g.name == name) out.push_back(&g);
        return out;
    }

    // The number tells apart objects that share a name or have none: "Entities.door #12" and
    // "Entities.#12".
    static std::string objectLabel(const std::string& group, const ValueMap& o) {
        const std::string name = field(o, "name").asString();
        return group + "." + (name.empty() ? "" : name + " ") + "#" + std::to_string(field(o, "id").asInt());
    }

    void checkMapGroups(const engine::TMXMapInfo& map, const std::string& file) {
        if (groupsNamed(map, "Platforms").empty()) problem(file, "Platforms", "missing: the level has no ground");
        for (const auto* g : groupsNamed(map, "Platforms"))
            for (const Value& o : g->objects) checkPlatform(o.asValueMap(), file);
        int heroes = 0;
        for (const auto* g : groupsNamed(map, "Entities")) {
            for (const Value& value : g->objects) {
                const ValueMap& o = value.asValueMap();
                // The hero is recognised by name and skips the prototype lookup. The count runs
                // over all groups named "Entities", so one hero in each of two groups is reported
                // as two.
                if (field(o, "name").asString() == "character") {
                    ++heroes;
                    continue;
                }
                const std::string proto = field(o, "prototype").asString();
                // An object without a prototype is passed over; one that names something must
                // match either a prototype or a group.
                if (!proto.empty() && !_prototypes.count(proto) && !_groups.count(proto))
                    problem(file, objectLabel("Entities", o),
                            "\"" + proto + "\" is no prototype or group of the index");
            }
        }
        if (heroes != 1) {
            problem(file, "Entities",
                    std::to_string(heroes) + " objects named \"character\"; the hero starts at exactly one");
        }
        for (const auto* g : groupsNamed(map, "MovingPlatforms")) {
            for (const Value& value : g->objects) {
                // The object's name selects the prototype: "wood" needs one called "mover-wood".
                const std::string type = field(value.asValueMap(), "name").asString();
                if (!_prototypes.count("mover-" + type))
                    problem(file, objectLabel("MovingPlatforms", value.asValueMap()),
                            "no prototype \"mover-" + type + "\" for this platform");
            }
        }
    }

    // What the loader would skip as ground that cannot be built.
    void checkPlatform(const ValueMap& o, const std::string& file) {
        // The members present decide the shape: "points" makes a polygon, then "polylinePoints" an
        // open line, and with neither it is a box. Two points are therefore enough for a line but
        // too few for a polygon.
        const Value& points = field(o, "points");
        const Value& line = field(o, "polylinePoints");
        if (points.isVector()) {
            if (points.asValueVector().size() < 3)
                problem(file, objectLabel("Platforms", o), "a polygon needs at least three points");
        } else if (line.isVector()) {
            if (line.asValueVector().size() < 2)
                problem(file, objectLabel("Platforms", o), "a polyline needs at least two points");
        } else if (!(field(o, "width").asFloat() > 0 && field(o, "height").asFloat() > 0)) {
            // Reached when either side is not above zero, so a bare point object is reported here.
            problem(file, objectLabel("Platforms", o), "a box platform needs a width and a height");
        }
    }

    // Tiles of the layer become entities of the prototype in their "prototype" property (or the fallback).
    void checkTileLayer(const engine::TMXMapInfo& map, const std::string& layer, const std::string& fallback,
                        const std::string& file) {
        // A layer may hold a great many tiles of one kind, so each missing prototype is reported
        // once per call and not once per tile.
        std::set<std::string> reported;
        for (const engine::TMXLayerInfo& l : map.layers) {
            if (l.name != layer) continue;
            for (uint32_t gid : l.gids) {
                // Zero marks a cell without a tile.
                if (gid == 0) continue;
                const ValueMap* props = map.propertiesForGid(gid);
                std::string proto = props ? field(*props, "prototype").asString() : "";
                if (proto.empty()) proto = fallback;
                // The insertion comes last, so only names that really are missing are entered, and
                // a repeated one ends the test quietly.
                if (proto.empty() || _prototypes.count(proto) || !reported.insert(proto).second) continue;
                problem(file, layer, "tiles of prototype \"" + proto + "\", which the index does not have");
            }
        }
    }

    // A background description: four parallax layers of numbered pieces, an effect and a colour.
    void checkBackground(const std::string& prefix, const std::string& from) {
        // Maps and the progression check may share a prefix. Only the first to ask has it
        // examined, and a missing description is reported under that one's name.
        if (!_backgrounds.insert(prefix).second) return;
        const std::string file = prefix + "details.txt";
        auto path = resolve(file);
        if (!path) {
            problem(from, "properties.bg", "\"" + file + "\" is missing");
            return;
        }
        const auto text = read(*path);
        if (!text) return;
        Value doc;
        if (std::string why = jsonProblem(*text, doc); !why.empty()) {
            problem(file, "(file)", why);
            return;
        }
        const ValueMap& d = doc.asValueMap();
        const Value& layers = field(d, "layers");
        // A wrong number of layers is reported, but the layers that are there are still examined
        // below.
        if (!layers.isVector() || layers.asValueVector().size() != BACKGROUND_LAYERS) {
            problem(file, "layers", "needs exactly four layer records");
        }
        for (size_t i = 0; layers.isVector() && i < layers.asValueVector().size(); ++i) {
            const Value& layer = layers.asValueVector()[i];
            const std::string where = "layers[" + std::to_string(i) + "]";
            if (!layer.isMap()) {
                problem(file, where, "not a record");
                continue;
            }
            const Value& group = field(layer.asValueMap(), "group");
            // The test for a list is part of the loop condition, so a layer without a "group" list
            // adds nothing.
            for (size_t j = 0; group.isVector() && j < group.asValueVector().size(); ++j) {
                const Value& piece = group.asValueVector()[j];
                if (piece.isMap())
                    checkPieces(prefix, piece.asValueMap(), file, where + ".group[" + std::to_string(j) + "]");
            }
        }
        checkBackgroundEffect(prefix, d, file);
        checkColorCode(field(d, "bgColor"), file, "bgColor");
    }

    // A picture of `count` pieces laid out in a square, numbered from 1 row by row.
    void checkPieces(const std::string& prefix, const ValueMap& piece, const std::string& file,
                     const std::string& where) {
        const std::string base = field(piece, "prefix").asString();
        const int count = field(piece, "count").asInt();
        // Finds the nearest whole side and multiplies back. Count 9 gives side 3, and 3 x 3
        // matches; count 8 has a root of about 2.83, rounds to 3, and 9 does not match. A negative
        // count is raised to 0 first, because its root would not be a number.
        const int side = int(std::lround(std::sqrt(double(std::max(count, 0)))));
        if (base.empty()) problem(file, where + ".prefix", "empty");
        // Leaving here also keeps the loop below to at most MAX_BACKGROUND_PIECES file lookups,
        // whatever the data says.
        if (count < 1 || count > MAX_BACKGROUND_PIECES || side * side != count) {
            problem(file, where + ".count", std::to_string(count) + " pieces do not make a square picture");
            return;
        }
        // With an empty base, reported above, the loop does not run: names built without it would
        // only add false reports.
        for (int k = 1; k <= count && !base.empty(); ++k) {
            const std::string name = prefix + base + std::to_string(k) + ".png";
            if (!resolve(name)) problem(file, where, "piece \"" + name + "\" is missing");
        }
    }

    void checkBackgroundEffect(const std::string& prefix, const ValueMap& d, const std::string& file) {
        // The effect is optional: no record or no name means nothing to check. As with the index's
        // particles, picture data held in the list replaces the texture file.
        const Value& fx = field(d, "fx");
        const std::string name = fx.isMap() ? field(fx.asValueMap(), "name").asString() : "";
        if (name.empty()) return;
        fs::path path;
        auto plist = readPlist(prefix + name, file, "fx.name", &path);
        if (!plist) return;
        const std::string texture = field(*plist, "textureFileName").asString();
        if (!field(*plist, "textureImageData").asString().empty() || texture.empty()) return;
        if (!besideOrResolve(path.parent_path(), texture))
            problem(prefix + name, "textureFileName", "\"" + texture + "\" is missing");
    }

    // Colour codes as the interface reads them: hexadecimal AARRGGBB, "0x" allowed.
    void checkColorCode(const Value& value, const std::string& file, const std::string& where) {
        if (value.isNull()) return;
        std::string code = value.asString();
        // The original text stays in `value` for the messages, while `code` loses its "0x".
        if (code.size() >= 2 && code[0] == '0' && (code[1] == 'x' || code[1] == 'X')) code.erase(0, 2);
        // "0xFF102030" leaves eight digits, and the leading "FF" is alpha 255. "102030" has no
        // alpha digits and is reported as alpha 0. That length test comes before the cut, so the
        // subtraction cannot wrap and the conversion is not given an empty text. The cast matters
        // because isxdigit() must not be given a negative value.
        const bool hex = !code.empty() && code.size() <= 8 &&
                         std::all_of(code.begin(), code.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
        if (!hex) {
            problem(file, where, "\"" + value.asString() + "\" is not a hexadecimal colour code (AARRGGBB)");
        } else if (code.size() <= 6 || std::stoul(code.substr(0, code.size() - 6), nullptr, 16) == 0) {
            problem(file, where, "\"" + value.asString() + "\" has alpha 0: nothing would show");
        }
    }

    // The frames the hero's departure shows, in the sheets the level loads.
    void departure() {
        // These three lists are tested against sheets alone; a picture lying in the pack as a
        // separate file does not satisfy them.
        for (const char* frame : DEPARTURE_FRAMES) {
            if (!inScope(frame, "game"))
                problem("(game)", "departure", std::string("frame \"") + frame + "\" is in no \"game\" sheet");
        }
        for (const char* frame : CONTROL_FRAMES) {
            if (!inScope(frame, "game"))
                problem("(game)", "controls", std::string("frame \"") + frame + "\" is in no \"game\" sheet");
        }
        for (const char* frame : HUD_FRAMES) {
            if (!inScope(frame, "game"))
                problem("(game)", "hud", std::string("frame \"") + frame + "\" is in no \"game\" sheet");
        }
    }

    void interfaceFrames() {
        for (const char* frame : UI_FRAMES) {
            // The scope is "ui" here, so a frame that only the level's sheets hold is reported.
            if (!inScope(frame, "ui"))
                problem("(game)", "interface", std::string("frame \"") + frame + "\" is in no \"ui\" sheet");
        }
    }

    std::string _key;
    fs::path _root;
    Streams _io;
    // Declared ahead of _components, which is given it on construction; members are initialised in
    // the order of declaration.
    DataIndexManager::EnumHelper _enums;
    // The callbacks hold a pointer to this linter, so the object must not be copied or moved: the
    // callbacks of a copy would still act on the first one.
    ComponentLint _components{[this](const std::string& file, const std::string& where, const std::string& what) {
                                  problem(file, where, what);
                              },
                              [this](const std::string& name) { return _prototypes.count(name) != 0; }, _enums,
                              [this](const std::string& name) { return frameResolves(name, "game"); },
                              [this](const std::string& name) { return _particles.count(name) != 0; }};
    // The last callback leads back into checkPrototype(), so the coded check can have a prototype
    // examined in full under the file and path it passes.
    CodedLint _coded{[this](const std::string& file, const std::string& where, const std::string& what) {
                         problem(file, where, what);
                     },
                     [this](const std::string& name) { return _prototypes.count(name) != 0; },
                     [this](const ValueMap& proto, const std::string& file, const std::string& where) {
                         checkPrototype(proto, file, where);
                     }};
    // Raised only by problem() and fileProblem(), each time together with a printed line, so the
    // total matches the report.
    int _problems = 0;
    // These two only suppress repeats: lines already printed, and media files already decoded.
    std::set<std::string> _fileProblems, _media;
    // _sheets and _backgrounds mark what has been examined; the others hold the known names that
    // references are tested against.
    std::set<std::string> _sheets, _frames, _animations, _particles, _prototypes, _groups, _backgrounds;
    std::map<std::string, std::set<std::string>> _sheetFrames;  // sheet -> its frames
    std::map<std::string, std::vector<std::string>> _batches;   // batch key -> its sheets
};

}  // namespace

// The linter lives just for this expression, so each call starts with empty sets and a count of
// zero.
int lint(const std::string& key, const std::string& contentDir, Streams io) {
    return PackLinter(key, contentDir, io).run();
}

}  // namespace edt
