// The outside-XML reader's cost against the size of the text, beside JUCE's own parser on the same
// text in the same run: a document element holding only small children, either empty sibling
// elements or short texts with an element between every two, at 64 KB, 256 KB and 1 MB. A reader
// linear in the text keeps the same cost per byte at every size, and so the same ratio to JUCE's
// parser.
#include "content/XmlReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum Kind
{
    siblings,     // <a/><b/>...<z/><a/>...
    textPieces    // 0<b/>1<b/>2<b/>...
};

// The document of one kind and size, made once per run.
const std::string& document (int kind, int kilobytes)
{
    static std::map<std::pair<int, int>, std::string> made;
    auto& text = made[{ kind, kilobytes }];
    if (text.empty())
    {
        const auto size = (size_t) kilobytes * 1024;
        text = "<VIMO_ZEMB>";
        for (size_t i = 0; text.size() < size; ++i)
        {
            if (kind == siblings)
                text += std::string ("<") + (char) ('a' + i % 26) + "/>";
            else
                text += std::to_string (i) + "<b/>";
        }
        text += "</VIMO_ZEMB>";
    }
    return text;
}

void reportBytes (benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

void xmlRead (benchmark::State& state)
{
    const auto& text = document ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
    {
        auto root = vimo::zemb::xml::read (text.data(), text.size());
        benchmark::DoNotOptimize (root.get());
    }
    reportBytes (state, text);
}

// The reference: JUCE's parser, on a String made once outside the timing.
void juceXmlDocument (benchmark::State& state)
{
    const auto& text = document ((int) state.range (0), (int) state.range (1));
    const auto asString = juce::String::fromUTF8 (text.data(), (int) text.size());
    for (auto _ : state)
    {
        auto root = juce::XmlDocument::parse (asString);
        benchmark::DoNotOptimize (root.get());
    }
    reportBytes (state, text);
}

void sizes (benchmark::internal::Benchmark* b)
{
    b->ArgsProduct ({ { siblings, textPieces }, { 64, 256, 1024 } })->ArgNames ({ "kind", "KB" })->Unit (benchmark::kMillisecond);
    // On a shared machine the fastest repetition is the fairest figure for comparing the two sides.
    b->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
}
} // namespace

// Kinds: 0 sibling elements, 1 text pieces between elements.
BENCHMARK (xmlRead)->Apply (sizes);
BENCHMARK (juceXmlDocument)->Apply (sizes);
