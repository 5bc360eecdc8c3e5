// Draws the demo pack's art and synthesises its sounds from the descriptions in content/demo.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "art_book.hpp"
#include "sheet_packer.hpp"
#include "synth.hpp"

namespace fs = std::filesystem;
using namespace contentgen;

namespace {

const char* USAGE =
    "usage: content_gen --art ART.json --audio AUDIO.json --out DIR [--only-art|--only-audio]\n"
    "  ART.json:   \"palette\", \"sprites\" and what to make of them: \"sheets\", \"images\", \"atlases\",\n"
    "              \"tilesets\" (a grid of tile sprites) and \"pieces\" (one sprite cut into numbered pictures)\n"
    "  AUDIO.json: \"sounds\" (file -> voices) and \"music\" (file -> loop description)\n"
    "Writes every file under DIR; the same descriptions always give the same bytes.\n";

// Returns false only when the file cannot be opened. An empty file counts as read and leaves out
// empty, which the JSON parse then rejects.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Binary mode stops Windows from turning line feeds into CR LF, so the bytes do not depend on the
// platform. A stream that failed to open stays in a failed state, so the one test at the end
// covers that case as well.
bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Outputs must stay inside the output folder: names come from the description.
bool safeRelative(const std::string& name) {
    // The slash test is needed because fs::path's / operator drops its left side when the right
    // side is absolute, so _out would be ignored.
    if (name.empty() || name[0] == '/') return false;
    // The loop compares whole path components: "a..b.png" passes, while "a/../b.png" is refused
    // even though it would end up inside the folder.
    for (auto& part : fs::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

// Holds the output folder and a running error count. Each public pass walks one section of a
// description and writes its files. A bad entry is reported and skipped with continue, so one run
// can report several mistakes and still write the remaining outputs.
class Generator {
public:
    Generator(fs::path out) : _out(std::move(out)) {}
    int errors() const { return _errors; }

    // Reporting does not stop anything: the caller must skip the entry itself if it cannot go on.
    // The count is what makes main return 1.
    void fail(const std::string& what) {
        std::cerr << "content_gen: " << what << "\n";
        ++_errors;
    }

    // Turns a name from the description into a path under _out and creates its parent folders. An
    // empty path means the name was refused and already reported, so callers skip the entry
    // without a second message.
    fs::path target(const std::string& name) {
        if (!safeRelative(name)) {
            fail("output name \"" + name + "\" leaves the output folder");
            return {};
        }
        fs::path p = _out / name;
        // The error_code overload does not throw for file system errors. The code is not examined
        // here; a folder that could not be made shows up as a failed write in the caller.
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        return p;
    }

    // Expands sprite names into (frame name, picture) pairs in list order, the input packSheet
    // takes. A sprite with three frames adds three pairs. Unknown names are reported and left out,
    // and a value that is not an array gives an empty list without a message.
    std::vector<std::pair<std::string, Image>> frames(const ArtBook& art, const rapidjson::Value& sprites) {
        std::vector<std::pair<std::string, Image>> out;
        if (!sprites.IsArray()) return out;
        for (auto& s : sprites.GetArray()) {
            // IsString must come first, because GetString asserts on any other JSON type. The
            // message below repeats the test for the same reason.
            if (!s.IsString() || !art.hasSprite(s.GetString())) {
                fail(std::string("unknown sprite ") + (s.IsString() ? s.GetString() : "(not a name)"));
                continue;
            }
            const auto names = art.frameNames(s.GetString());
            for (size_t i = 0; i < names.size(); ++i) {
                std::string error;
                Image img = art.render(s.GetString(), int(i), error);
                // A layer error is counted, but the picture is kept: render skips only the faulty
                // layer, so the frame still takes its place in the animation.
                if (!error.empty()) fail(error);
                out.emplace_back(names[i], std::move(img));
            }
        }
        return out;
    }

    void sheets(const ArtBook& art) {
        const rapidjson::Value* list = art.section("sheets");
        if (!list || !list->IsArray()) return;
        for (auto& sheet : list->GetArray()) {
            auto plist = sheet.FindMember("plist");
            auto sprites = sheet.FindMember("sprites");
            if (plist == sheet.MemberEnd() || !plist->value.IsString() || sprites == sheet.MemberEnd()) {
                fail("a sheet needs \"plist\" and \"sprites\"");
                continue;
            }
            const std::string name = plist->value.GetString();
            // Resolved before any drawing, so a refused name costs no rendering.
            fs::path path = target(name);
            if (path.empty()) continue;
            const int maxSize =
                sheet.HasMember("maxSize") && sheet["maxSize"].IsInt() ? sheet["maxSize"].GetInt() : 2048;
            PackedSheet packed;
            std::string error;
            // Nine-slice pictures need their full size: such sheets say "trim": false.
            const bool trim = !(sheet.HasMember("trim") && sheet["trim"].IsBool() && !sheet["trim"].GetBool());
            // Sprites that frames() rejects are already counted as errors, yet the sheet is still
            // packed from the others. Only a packing failure drops the whole sheet.
            if (!packSheet(frames(art, sprites->value), maxSize, trim, packed, error)) {
                fail(name + ": " + error);
                continue;
            }
            // The texture takes the plist's path with another extension: "ui/coins.plist" gets
            // "ui/coins.png". The plist is given only the bare file name, so the two files belong
            // in the same folder.
            fs::path texture = path;
            texture.replace_extension(".png");
            if (!writePng(texture.string(), packed.texture)) fail("cannot write " + texture.string());
            if (!writeText(path, sheetPlist(packed, texture.filename().string()))) fail("cannot write " + name);
        }
    }

    // Maps each output file to one sprite and draws frame 0 only, so an animated sprite gives a
    // still picture.
    void images(const ArtBook& art) {
        const rapidjson::Value* map = art.section("images");
        if (!map || !map->IsObject()) return;
        for (auto& m : map->GetObject()) {
            const std::string file = m.name.GetString();
            if (!m.value.IsString() || !art.hasSprite(m.value.GetString())) {
                fail(file + ": names no sprite");
                continue;
            }
            fs::path path = target(file);
            if (path.empty()) continue;
            std::string error;
            Image img = art.render(m.value.GetString(), 0, error);
            if (!error.empty()) fail(error);
            if (!writePng(path.string(), img)) fail("cannot write " + file);
        }
    }

    // One picture of equal tiles in rows, as map editors read a tileset; "" leaves a slot empty.
    void tilesets(const ArtBook& art) {
        const rapidjson::Value* list = art.section("tilesets");
        if (!list || !list->IsArray()) return;
        for (auto& t : list->GetArray()) {
            // The limits keep the later arithmetic within int: 64 columns of 512 pixels make 32768
            // across, and 4096 rows of 512 make 2097152 down. The lower limit of 1 also keeps the
            // column count usable as a divisor.
            auto intIn = [](const rapidjson::Value& v, int lo, int hi) {
                return v.IsInt() && v.GetInt() >= lo && v.GetInt() <= hi;
            };
            // The order of the tests matters: operator[] on a missing member or a wrong type
            // asserts, so each HasMember and type check stands before the access that relies on
            // it.
            const bool ok = t.IsObject() && t.HasMember("image") && t["image"].IsString() && t.HasMember("tiles") &&
                            t["tiles"].IsArray() && t.HasMember("columns") && intIn(t["columns"], 1, 64) &&
                            t.HasMember("tileSize") && t["tileSize"].IsArray() && t["tileSize"].Size() == 2 &&
                            intIn(t["tileSize"][0], 1, 512) && intIn(t["tileSize"][1], 1, 512) &&
                            t["tiles"].Size() <= 4096;
            if (!ok) {
                fail("a tileset needs \"image\", \"tileSize\" [w, h], \"columns\" and at most 4096 \"tiles\"");
                continue;
            }
            const std::string file = t["image"].GetString();
            fs::path path = target(file);
            if (path.empty()) continue;
            const rapidjson::Value& tiles = t["tiles"];
            const int tw = t["tileSize"][0].GetInt(), th = t["tileSize"][1].GetInt(), cols = t["columns"].GetInt();
            const int count = int(tiles.Size());
            // The row count is rounded up: 10 tiles in 4 columns give (10 + 3) / 4 = 3 rows, the
            // last one holding two tiles.
            Image sheet(tw * cols, th * ((count + cols - 1) / cols));
            for (int i = 0; i < count; ++i) {
                const rapidjson::Value& name = tiles[rapidjson::SizeType(i)];
                // The slot is skipped but i still advances, so later tiles keep their own cells.
                // An unknown name below has the same effect, plus an error.
                if (name.IsString() && name.GetStringLength() == 0) continue;
                if (!name.IsString() || !art.hasSprite(name.GetString())) {
                    fail(file + ": tile " + std::to_string(i) + " names no sprite");
                    continue;
                }
                std::string error;
                Image tile = art.render(name.GetString(), 0, error);
                if (!error.empty()) fail(error);
                // A tile of another size would shift every tile after it in the editor's grid.
                if (tile.width != tw || tile.height != th) fail(file + ": " + name.GetString() + " is not tile-sized");
                // Cropping to the cell stops an oversized tile from painting over its neighbours;
                // a tile reported just above is still drawn, cut to size. With 4 columns of
                // 32-pixel tiles, tile 5 goes to x = (5 % 4) * 32 = 32 and y = (5 / 4) * 32 = 32.
                blit(sheet, crop(tile, 0, 0, tw, th), (i % cols) * tw, (i / cols) * th);
            }
            if (!writePng(path.string(), sheet)) fail("cannot write " + file);
        }
    }

    // A large picture in columns x rows pieces named BASE1.png, BASE2.png, ... row by row from the top-left.
    void pieces(const ArtBook& art) {
        const rapidjson::Value* map = art.section("pieces");
        if (!map || !map->IsObject()) return;
        for (auto& m : map->GetObject()) {
            const std::string base = m.name.GetString();
            const rapidjson::Value& v = m.value;
            // Both grid numbers must be positive because they become divisors below.
            const bool ok = v.IsObject() && v.HasMember("sprite") && v["sprite"].IsString() &&
                            art.hasSprite(v["sprite"].GetString()) && v.HasMember("grid") && v["grid"].IsArray() &&
                            v["grid"].Size() == 2 && v["grid"][0].IsInt() && v["grid"][1].IsInt() &&
                            v["grid"][0].GetInt() > 0 && v["grid"][1].GetInt() > 0;
            if (!ok) {
                fail(base + ": pieces need a \"sprite\" and a \"grid\" [columns, rows]");
                continue;
            }
            std::string error;
            const Image whole = art.render(v["sprite"].GetString(), 0, error);
            if (!error.empty()) fail(error);
            const int cols = v["grid"][0].GetInt(), rows = v["grid"][1].GetInt();
            // Any remainder rejects the whole entry: a sprite 100 pixels wide in 3 columns leaves
            // 1 over, and integer division would silently lose that column of pixels.
            if (whole.width % cols || whole.height % rows) {
                fail(base + ": the sprite does not divide into equal pieces");
                continue;
            }
            const int pw = whole.width / cols, ph = whole.height / rows;
            // i counts row by row from 0 while file names count from 1. In a grid of 3 columns, i
            // = 4 is column 1, row 1, and is written as BASE5.png.
            for (int i = 0; i < cols * rows; ++i) {
                const std::string file = base + std::to_string(i + 1) + ".png";
                // The base may contain folders, so every piece goes through target; a refused base
                // is therefore reported once for each piece.
                fs::path path = target(file);
                if (path.empty()) continue;
                if (!writePng(path.string(), crop(whole, (i % cols) * pw, (i / cols) * ph, pw, ph)))
                    fail("cannot write " + file);
            }
        }
    }

    // Like sheets, but regions are named by the description instead of by frame, each shows frame
    // 0 of its sprite, and pictures are packed untrimmed with a fixed maximum of 2048.
    void atlases(const ArtBook& art) {
        const rapidjson::Value* list = art.section("atlases");
        if (!list || !list->IsArray()) return;
        for (auto& a : list->GetArray()) {
            auto atlas = a.FindMember("atlas");
            auto regions = a.FindMember("regions");
            if (atlas == a.MemberEnd() || !atlas->value.IsString() || regions == a.MemberEnd() ||
                !regions->value.IsObject()) {
                fail("an atlas needs \"atlas\" and \"regions\"");
                continue;
            }
            fs::path path = target(atlas->value.GetString());
            if (path.empty()) continue;
            std::vector<std::pair<std::string, Image>> pictures;
            for (auto& r : regions->value.GetObject()) {
                // A region without a valid sprite is left out and counted, and the atlas is still
                // written with the rest.
                if (!r.value.IsString() || !art.hasSprite(r.value.GetString())) {
                    fail(std::string("atlas region ") + r.name.GetString() + " names no sprite");
                    continue;
                }
                std::string error;
                pictures.emplace_back(r.name.GetString(), art.render(r.value.GetString(), 0, error));
                if (!error.empty()) fail(error);
            }
            PackedSheet packed;
            std::string error;
            if (!packSheet(pictures, 2048, false, packed, error)) {
                fail(path.string() + ": " + error);
                continue;
            }
            fs::path texture = path;
            texture.replace_extension(".png");
            if (!writePng(texture.string(), packed.texture)) fail("cannot write " + texture.string());
            if (!writeText(path, skeletonAtlas(packed, texture.filename().string()))) fail("cannot write atlas");
        }
    }

    // Handles both sections with one loop; the section name selects the synthesiser and the
    // writer. A section that is absent or not an object is passed over without an error.
    void audio(const rapidjson::Document& doc) {
        for (const char* section : {"sounds", "music"}) {
            auto it = doc.FindMember(section);
            if (it == doc.MemberEnd() || !it->value.IsObject()) continue;
            const bool music = std::string(section) == "music";
            for (auto& m : it->value.GetObject()) {
                const std::string file = m.name.GetString();
                fs::path path = target(file);
                if (path.empty()) continue;
                Samples samples;
                std::string error;
                if (!(music ? synthMusic(m.value, samples, error) : synthEffect(m.value, samples, error))) {
                    fail(file + ": " + error);
                    continue;
                }
                // The format follows the section, not the file's extension: music is written as
                // Ogg and effects as WAV.
                const bool ok = music ? writeOgg(path.string(), samples) : writeWav(path.string(), samples);
                if (!ok) fail("cannot write " + file);
            }
        }
    }

private:
    fs::path _out;
    int _errors = 0;
};

}  // namespace

// Returns 0 on success or for help, 1 when any entry failed, and 2 for unusable arguments, in
// which case nothing has been written.
int main(int argc, char** argv) {
    std::string artPath, audioPath, outPath;
    bool doArt = true, doAudio = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        }
        // Options with a value test i + 1 < argc and then step over that value. A trailing "--out"
        // with nothing after it thus matches no branch and ends in the usage text.
        if (a == "--only-art")
            doAudio = false;
        else if (a == "--only-audio")
            doArt = false;
        else if (i + 1 < argc && a == "--art")
            artPath = argv[++i];
        else if (i + 1 < argc && a == "--audio")
            audioPath = argv[++i];
        else if (i + 1 < argc && a == "--out")
            outPath = argv[++i];
        else {
            std::cerr << USAGE;
            return 2;
        }
    }
    // Only the halves that will run need an input: with --only-art, a missing --audio is accepted.
    if (outPath.empty() || (doArt && artPath.empty()) || (doAudio && audioPath.empty())) {
        std::cerr << USAGE;
        return 2;
    }
    Generator gen(outPath);
    if (doArt) {
        std::string text, error;
        // The book's sprites hold pointers to JSON values, so art has to stay alive through all
        // the passes below. If reading or loading fails, the art passes are skipped but audio
        // still runs.
        ArtBook art;
        if (!readText(artPath, text)) {
            gen.fail("cannot read " + artPath);
        } else if (!art.load(text, error)) {
            gen.fail(artPath + ": " + error);
        } else {
            gen.sheets(art);
            gen.images(art);
            gen.tilesets(art);
            gen.pieces(art);
            gen.atlases(art);
        }
    }
    if (doAudio) {
        std::string text;
        rapidjson::Document doc;
        if (!readText(audioPath, text)) {
            gen.fail("cannot read " + audioPath);
        } else if (doc.Parse(text.c_str(), text.size()).HasParseError() || !doc.IsObject()) {
            gen.fail(audioPath + ": not a JSON object (" + rapidjson::GetParseError_En(doc.GetParseError()) + ")");
        } else {
            // Reached only after Parse, run in the condition above, has succeeded with an object
            // at the root, which FindMember in audio requires.
            gen.audio(doc);
        }
    }
    return gen.errors() ? 1 : 0;
}
