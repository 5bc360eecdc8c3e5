/*
 * Turns JSON descriptions of sounds into mono float samples and writes them as WAV or Ogg Vorbis.
 * synthEffect reads a list of voices directly, while synthMusic works out bass, arpeggio, drum and
 * melody notes from a chord list. Both hand Voice records to render, which adds them into a sample
 * buffer, and finish with normalise, so volumes set the balance between voices and not the final
 * level. Random choices and noise come from one Lcg per piece, so the order of draws is part of
 * the result.
 */
#include "synth.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace contentgen {

namespace {

constexpr double TAU = 6.283185307179586;

// Small deterministic generator: the same seed gives the same music on every machine.
class Lcg {
public:
    // Seed 0 gives the same sequence as seed 1.
    explicit Lcg(uint32_t seed) : _s(seed ? seed : 1) {}
    uint32_t next() {
        // Relies on unsigned wrap-around at 32 bits. The low bits of such a generator repeat
        // quickly, so the lowest eight are dropped from the result.
        _s = _s * 1664525u + 1013904223u;
        return _s >> 8;
    }
    // Lies in 0 up to but not including 1, in steps of 1/65536.
    float unit() { return float(next() & 0xFFFF) / 65536.0f; }
    int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }

private:
    uint32_t _s;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Leaves w untouched when the name is unknown; names are case-sensitive.
bool parseWave(const std::string& s, Wave& w) {
    static const std::map<std::string, Wave> names = {{"sine", Wave::Sine},
                                                      {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    auto it = names.find(s);
    if (it == names.end()) return false;
    w = it->second;
    return true;
}

// synthMusic fills this by position, so reordering or inserting fields silently changes its notes.
// Times are in seconds.
struct Voice {
    Wave wave = Wave::Square;
    double from = 440, to = 440;  // Hz, swept exponentially
    double start = 0, length = 0.1, attack = 0.005;
    // duty is the part of each cycle a square wave spends high.
    double volume = 0.5, duty = 0.5;
    // The rate is in Hz and the depth is a fraction of the pitch: 0.004 sways it by 0.4% either
    // way.
    double vibratoRate = 0, vibratoDepth = 0;
    // Measured over the whole note and not per second: 3 leaves about 5% (e to the -3) near the
    // end, before the final fade.
    double decay = 3;  // envelope steepness
};

// Adds one voice into the buffer; noise uses a one-pole low-pass whose cutoff follows the sweep.
void render(const Voice& v, Samples& out, Lcg& rng) {
    const size_t first = size_t(std::max(0.0, v.start) * SAMPLE_RATE);
    const size_t count = size_t(std::max(0.0, v.length) * SAMPLE_RATE);
    // The buffer grows when needed and is not cleared, so voices that overlap add up.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0, low = 0;
    const double ratio = v.to / std::max(1.0, v.from);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        // Progress from 0 to 1 over the note; a single sample would otherwise divide by zero.
        const double k = count > 1 ? double(i) / double(count - 1) : 0;
        // Equal times give equal pitch ratios: from 120 to 45 Hz the midpoint is about 73.5, not
        // 82.5.
        double f = v.from * std::pow(ratio, k);
        if (v.vibratoDepth > 0) f *= 1 + v.vibratoDepth * std::sin(TAU * v.vibratoRate * t);
        // Phase is summed sample by sample, in cycles, because the frequency changes during the
        // note; computing it from f * t would make the wave jump.
        phase += f / SAMPLE_RATE;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.wave) {
            case Wave::Sine: s = std::sin(TAU * phase); break;
            case Wave::Square: s = phase < v.duty ? 0.8 : -0.8; break;
            case Wave::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
            case Wave::Saw: s = 2 * phase - 1; break;
            case Wave::Noise: {
                const double white = rng.unit() * 2 - 1;
                // At 1 the filter passes the white noise unchanged; smaller values follow it more
                // slowly and sound duller.
                const double alpha = std::min(1.0, TAU * f / SAMPLE_RATE);
                low += alpha * (white - low);
                s = low * 1.5;
                break;
            }
        }
        // Linear attack, exponential decay, and a cubic term that brings the last sample to zero,
        // so the note does not end in a click.
        const double env =
            (t < v.attack ? t / std::max(1e-4, v.attack) : 1.0) * std::exp(-v.decay * k) * (1 - k * k * k);
        out[first + i] += float(s * env * v.volume);
    }
}

// o must be a JSON object. A missing key and a value of the wrong type both give the fallback; str
// works the same way.
double num(const rapidjson::Value& o, const char* key, double fallback) {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

std::string str(const rapidjson::Value& o, const char* key, const char* fallback) {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : fallback;
}

// Scales the loudest sample to peak, raising quiet buffers as well as lowering loud ones. Silent
// or empty buffers return early, which avoids dividing by zero.
void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    const float k = peak / m;
    for (float& v : s) v *= k;
}

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 and 57 gives 220.
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

}  // namespace

bool synthEffect(const rapidjson::Value& d, Samples& out, std::string& error) {
    out.clear();
    auto voices = d.IsObject() ? d.FindMember("voices") : d.MemberEnd();
    if (!d.IsObject() || voices == d.MemberEnd() || !voices->value.IsArray() || voices->value.Empty()) {
        error = "needs a list of \"voices\"";
        return false;
    }
    // Shared by all voices: a noise voice draws one number per sample, so adding or moving one
    // changes the noise after it.
    Lcg rng(uint32_t(num(d, "seed", 7)));
    for (auto& e : voices->value.GetArray()) {
        // Entries that are not objects are skipped, but an unknown wave fails the whole effect.
        if (!e.IsObject()) continue;
        Voice v;
        if (!parseWave(str(e, "wave", "square"), v.wave)) {
            error = "unknown wave " + str(e, "wave", "");
            return false;
        }
        v.from = num(e, "from", 440);
        // Without "to" the pitch holds steady.
        v.to = num(e, "to", v.from);
        v.start = num(e, "start", 0);
        v.length = std::min(5.0, num(e, "length", 0.1));
        v.attack = num(e, "attack", 0.004);
        v.volume = num(e, "volume", 0.5);
        v.duty = num(e, "duty", 0.5);
        v.decay = num(e, "decay", 3);
        v.vibratoRate = num(e, "vibratoRate", 0);
        v.vibratoDepth = num(e, "vibratoDepth", 0);
        render(v, out, rng);
    }
    // Capping the peak at 1 keeps the samples inside the range writeWav can store.
    normalise(out, float(std::min(1.0, num(d, "peak", 0.8))));
    return true;
}

bool synthMusic(const rapidjson::Value& d, Samples& out, std::string& error) {
    out.clear();
    if (!d.IsObject()) {
        error = "not an object";
        return false;
    }
    auto chordsIt = d.FindMember("chords");
    if (chordsIt == d.MemberEnd() || !chordsIt->value.IsArray() || chordsIt->value.Empty()) {
        error = "needs \"chords\" (scale degrees, one per bar)";
        return false;
    }
    std::vector<int> chords;
    // An entry that is not an integer becomes degree 0 and is not dropped, so the number of bars
    // stays as given.
    for (auto& c : chordsIt->value.GetArray()) chords.push_back(c.IsInt() ? c.GetInt() : 0);
    const double tempo = std::clamp(num(d, "tempo", 120), 40.0, 240.0);
    const int root = int(num(d, "key", 60));
    const std::string scaleName = str(d, "scale", "major");
    // Semitones above the root, for seven degrees.
    static const std::map<std::string, std::vector<int>> scales = {{"major", {0, 2, 4, 5, 7, 9, 11}},
                                                                   {"minor", {0, 2, 3, 5, 7, 8, 10}},
                                                                   {"dorian", {0, 2, 3, 5, 7, 9, 10}},
                                                                   {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
                                                                   {"harmonic", {0, 2, 3, 5, 7, 8, 11}}};
    auto sc = scales.find(scaleName);
    if (sc == scales.end()) {
        error = "unknown scale " + scaleName;
        return false;
    }
    const std::vector<int>& scale = sc->second;
    // Turns a scale degree of any sign into a MIDI note, rounding the octave down. In major,
    // degree 9 is octave 1, index 2, so root + 16; degree -1 is octave -1, index 6, so root - 1.
    auto degree = [&](int deg) {
        const int n = int(scale.size());
        const int oct = deg >= 0 ? deg / n : -((-deg + n - 1) / n);
        return root + 12 * oct + scale[size_t(deg - oct * n)];
    };
    Wave lead = Wave::Square, bass = Wave::Triangle, arp = Wave::Saw;
    if (!parseWave(str(d, "lead", "square"), lead) || !parseWave(str(d, "bass", "triangle"), bass) ||
        !parseWave(str(d, "arp", "saw"), arp)) {
        error = "unknown wave";
        return false;
    }
    const int repeats = std::clamp(int(num(d, "repeats", 2)), 1, 8);
    const double beat = 60.0 / tempo;
    const double step = beat / 4;  // sixteenth
    const size_t bars = chords.size() * size_t(repeats);
    // At tempo 120 a bar lasts 2 seconds, so four chords repeated twice make 16. The tempo limit
    // gives at least one second, so the modulo by total below is never by zero.
    const size_t total = size_t(double(bars) * 4 * beat * SAMPLE_RATE);
    // The melody takes its draws first and the drum noise continues the same sequence, so changing
    // the melody rules also changes the noise.
    Lcg rng(uint32_t(num(d, "seed", 1)));
    Samples mix(total, 0.0f);

    // The melody is drawn once per chord bar and repeated, so the loop has a recognisable phrase.
    std::vector<std::vector<std::pair<int, int>>> phrase(chords.size());  // (sixteenth, scale degree) per bar
    int walk = 7;
    for (size_t b = 0; b < chords.size(); ++b) {
        for (int s = 0; s < 16; s += 2) {
            // Notes on the beat stay; the eighths between them are left out about 45% of the time.
            // A number is drawn for those eighths alone.
            if (s % 4 != 0 && rng.unit() < 0.45f) continue;
            if (s % 8 == 0)
                walk = chords[b] + 7 + (rng.below(3) * 2);  // land on a chord tone
            else
                walk += rng.below(5) - 2;
            // Keeps the melody between degrees 3 and 13, chord tones included: chord 5 with the
            // top choice gives 16 and is cut to 13. The next step walks on from the cut value.
            walk = std::clamp(walk, 3, 13);
            phrase[b].push_back({s, walk});
        }
    }
    const double leadVol = num(d, "leadVolume", 0.22), bassVol = num(d, "bassVolume", 0.35);
    const double arpVol = num(d, "arpVolume", 0.08), drumVol = num(d, "drumVolume", 0.25);
    for (size_t bar = 0; bar < bars; ++bar) {
        const size_t b = bar % chords.size();
        const int c = chords[b];
        const double t0 = double(bar) * 4 * beat;
        for (int s = 0; s < 16; ++s) {
            const double t = t0 + s * step;
            // Renders the note alone from time 0, then adds it at its place. The modulo keeps the
            // mix at its exact length by carrying whatever runs past the end round to the start of
            // the loop.
            auto add = [&](Voice v) {
                v.start = 0;
                Samples one;
                render(v, one, rng);
                const size_t at = size_t(t * SAMPLE_RATE);
                for (size_t i = 0; i < one.size(); ++i) mix[(at + i) % total] += one[i];
            };
            // Bass on the four beats plus one extra sixteenth at 10, two octaves below the chord
            // root.
            if (s % 4 == 0 || s == 10) {
                Voice v{bass, midiToHz(degree(c) - 24), midiToHz(degree(c) - 24), 0, step * 3, 0.004, bassVol};
                v.decay = 1.5;
                add(v);
            }
            // Degree offsets for root, third, fifth and octave, one per sixteenth.
            const int tones[4] = {0, 2, 4, 7};
            Voice a{arp, midiToHz(degree(c + tones[s % 4])), 0, 0, step * 0.9, 0.002, arpVol};
            // The initialiser leaves to at 0, which render would take as a sweep down to 0 Hz.
            a.to = a.from;
            a.decay = 4;
            add(a);
            // Drums: a falling sine on beats one and three, a longer noise burst on two and four,
            // and a short one on each eighth. For noise the two frequencies are the filter cutoff.
            if (s % 8 == 0) add(Voice{Wave::Sine, 120, 45, 0, 0.16, 0.001, drumVol * 1.6, 0.5, 0, 0, 4});
            if (s % 8 == 4) add(Voice{Wave::Noise, 4000, 1800, 0, 0.14, 0.001, drumVol, 0.5, 0, 0, 5});
            if (s % 2 == 0) add(Voice{Wave::Noise, 9000, 9000, 0, 0.03, 0.001, drumVol * 0.35, 0.5, 0, 0, 6});
        }
        for (auto& [s, deg] : phrase[b]) {
            // Melody notes start at least two sixteenths apart, so a length of 1.8 leaves a small
            // gap between them.
            Voice v{lead, midiToHz(degree(deg)), 0, 0, step * 1.8, 0.006, leadVol, 0.25, 5.5, 0.004, 1.2};
            v.to = v.from;
            Samples one;
            render(v, one, rng);
            const size_t at = size_t((t0 + s * step) * SAMPLE_RATE);
            for (size_t i = 0; i < one.size(); ++i) mix[(at + i) % total] += one[i];
        }
    }
    normalise(mix, 0.7f);
    out = std::move(mix);
    return true;
}

// Writes a 44-byte header and then 16-bit samples. Numbers go out byte by byte, low byte first, as
// WAV requires whatever the machine's own order.
bool writeWav(const std::string& path, const Samples& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // Counts the bytes after this field: 36 of header plus the data.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(SAMPLE_RATE);
    u32(SAMPLE_RATE * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    // Clamped first, since a value beyond 1 would wrap round in 16 bits. 0.5 becomes 16384.
    for (float s : samples) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    // Read before closing, as the stream cannot be queried afterwards. fclose writes out what is
    // still buffered, so its result counts too.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

bool writeOgg(const std::string& path, const Samples& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, SAMPLE_RATE, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed stream number, so the output does not vary from run to run because of it.
    ogg_stream_init(&os, 0x5eed);
    ogg_packet header, comments, codebooks;
    // Vorbis needs these three packets first and in this order. They are flushed below so that
    // audio starts on a new page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    bool ok = true;
    // After one failed write nothing more is written, but encoding runs on to the shared cleanup
    // and the function returns false.
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len);
        ok = ok && std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min(chunk, samples.size() - pos);
        if (n == 0) {
            // Zero samples tells the encoder the input has ended, so it can finish the last blocks
            // and mark the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(buffer[0], samples.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        // One chunk may complete several blocks or none, so each level is drained before more
        // input is given.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark, after writing out what is left.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) writePage(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose comes first so the file is closed even when a write has failed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace contentgen
