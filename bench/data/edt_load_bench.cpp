// Loading an encoded data file (checksum, XOR, parse into a value tree) against RapidJSON's own DOM
// parse of the same plain text.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "data/data_utils.hpp"
#include "data/json_utils.hpp"

namespace {

const std::string KEY = "0123456789abcdef";

// Content-like records (prototypes with components, numbers, names, lists) up to the size.
std::string contentText(size_t size) {
    // The size is tested before each record is added, so the text ends up to one record past
    // `size`, plus the closing brace. The counter in every key keeps the keys distinct: record 2
    // is "proto2" with hp 2 and speed 0.740000.
    std::string text = "{";
    for (int i = 0; text.size() < size; ++i) {
        if (i) text += ",";
        std::string n = std::to_string(i);
        text += "\"proto" + n + "\":{\"class\":\"Monster\",\"hp\":" + n + ",\"speed\":" + std::to_string(i * 0.37) +
                ",\"image\":\"monster_" + n + ".png\",\"points\":{\"stomp\":100,\"shuriken\":50},\"path\":[[" + n +
                ",1.5],[2,-3.25],[4,8]],\"flags\":[true,false,null],\"category\":\"Monster|Bullet\"}";
    }
    return text + "}";
}

const std::string& plainText() {
    // Built on the first call and kept, so both benchmarks work from the same text. Each one
    // fetches its input before its loop, which leaves this work out of the timing.
    static const std::string text = contentText(1 << 20);
    return text;
}

const std::vector<uint8_t>& encodedBytes() {
    static const std::vector<uint8_t> bytes = *Lirana::DataUtils::encodeText(KEY, plainText());
    return bytes;
}

void BM_EdtLoad(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = encodedBytes();
    for (auto _ : state) {
        // The value dies at the end of each pass, so tearing down the tree is timed along with
        // building it. The RapidJSON document below is treated the same way.
        DataValue v = Lirana::DataUtils::decode(KEY, bytes.data(), bytes.size());
        if (!v.isMap()) state.SkipWithError("did not decode");
        benchmark::DoNotOptimize(v);
    }
    // Counts encoded bytes, whereas the RapidJSON run counts bytes of plain text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_EdtLoad)->Name("BM_EdtLoad/1MB")->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state) {
    const std::string& text = plainText();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        if (d.HasParseError()) state.SkipWithError("did not parse");
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Name("BM_RapidJsonParse/1MB")->Unit(benchmark::kMillisecond);

}  // namespace
