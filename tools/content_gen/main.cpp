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
    "  ART.json:   \"palette\", \"sprites\" and what to make of them: \"sheets\", \"images\", \"atlases\"\n"
    "  AUDIO.json: \"sounds\" (file -> voices) and \"music\" (file -> loop description)\n"
    "Writes every file under DIR; the same descriptions always give the same bytes.\n";

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Outputs must stay inside the output folder: names come from the description.
bool safeRelative(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (auto& part : fs::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

class Generator {
public:
    Generator(fs::path out) : _out(std::move(out)) {}
    int errors() const { return _errors; }

    void fail(const std::string& what) {
        std::cerr << "content_gen: " << what << "\n";
        ++_errors;
    }

    fs::path target(const std::string& name) {
        if (!safeRelative(name)) {
            fail("output name \"" + name + "\" leaves the output folder");
            return {};
        }
        fs::path p = _out / name;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        return p;
    }

    std::vector<std::pair<std::string, Image>> frames(const ArtBook& art, const rapidjson::Value& sprites) {
        std::vector<std::pair<std::string, Image>> out;
        if (!sprites.IsArray()) return out;
        for (auto& s : sprites.GetArray()) {
            if (!s.IsString() || !art.hasSprite(s.GetString())) {
                fail(std::string("unknown sprite ") + (s.IsString() ? s.GetString() : "(not a name)"));
                continue;
            }
            const auto names = art.frameNames(s.GetString());
            for (size_t i = 0; i < names.size(); ++i) {
                std::string error;
                Image img = art.render(s.GetString(), int(i), error);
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
            fs::path path = target(name);
            if (path.empty()) continue;
            const int maxSize =
                sheet.HasMember("maxSize") && sheet["maxSize"].IsInt() ? sheet["maxSize"].GetInt() : 2048;
            PackedSheet packed;
            std::string error;
            // Nine-slice pictures need their full size: such sheets say "trim": false.
            const bool trim = !(sheet.HasMember("trim") && sheet["trim"].IsBool() && !sheet["trim"].GetBool());
            if (!packSheet(frames(art, sprites->value), maxSize, trim, packed, error)) {
                fail(name + ": " + error);
                continue;
            }
            fs::path texture = path;
            texture.replace_extension(".png");
            if (!writePng(texture.string(), packed.texture)) fail("cannot write " + texture.string());
            if (!writeText(path, sheetPlist(packed, texture.filename().string()))) fail("cannot write " + name);
        }
    }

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

int main(int argc, char** argv) {
    std::string artPath, audioPath, outPath;
    bool doArt = true, doAudio = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        }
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
    if (outPath.empty() || (doArt && artPath.empty()) || (doAudio && audioPath.empty())) {
        std::cerr << USAGE;
        return 2;
    }
    Generator gen(outPath);
    if (doArt) {
        std::string text, error;
        ArtBook art;
        if (!readText(artPath, text)) {
            gen.fail("cannot read " + artPath);
        } else if (!art.load(text, error)) {
            gen.fail(artPath + ": " + error);
        } else {
            gen.sheets(art);
            gen.images(art);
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
            gen.audio(doc);
        }
    }
    return gen.errors() ? 1 : 0;
}
