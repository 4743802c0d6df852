// The XML document model against a bare expat parse of the same bytes: a
// results-style document of several MB is parsed into a tree, written back
// and freed; the bare parse only counts what expat reports. Goals: building
// the tree costs at most 2.5 times the bare parse, freeing it at most half.
// The ratios compare CPU times, the smallest of each benchmark's repetitions
// (--benchmark_repetitions): each benchmark runs in one thread, and on a
// shared machine the wall-clock time also counts other programs' turns.
#include "awnxpars.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A results file as the device writes it, with `beams` measured beams.
std::string resultsDocument(int beams)
{
    AWN_XML_PARSER *doc = ParserCreate();
    AWN_XML_NODE *results = ParserCreateRoot(doc, "RESULTS", M_GENERIC);
    ParserSetEncoding(doc, "ISO-8859-1");
    NodeAddAttr(results, "version", "1");
    NodeAddData(NodeAddChildElement(results, "DEVICE"), "Vyx5 headlamp tester & aimer");
    for (int i = 0; i < beams; ++i) {
        AWN_XML_NODE *beam = NodeAddChildElement(results, "BEAM");
        NodeAddAttr(beam, "index", std::to_string(i).c_str());
        NodeAddAttr(beam, "type", i % 2 ? "low" : "high");
        NodeAddComment(beam, "left headlamp");
        AWN_XML_NODE *v = NodeAddChildElement(beam, "VERTICAL");
        NodeAddAttr(v, "unit", "%");
        NodeAddData(NodeAddChildElement(v, "VALUE"), "-1.25");
        NodeAddData(NodeAddChildElement(v, "RESULT"), "OK");
        AWN_XML_NODE *h = NodeAddChildElement(beam, "HORIZONTAL");
        NodeAddAttr(h, "unit", "%");
        NodeAddData(NodeAddChildElement(h, "VALUE"), "0.40");
        NodeAddData(NodeAddChildElement(h, "RESULT"), "OK");
        NodeAddData(NodeAddChildElement(beam, "INTENSITY"), "23.5 lx <limit 40>");
    }
    std::string text = ParserToString(doc, nullptr);
    ParserDelete(doc);
    return text;
}

const std::string &document()
{
    static const std::string text = resultsDocument(20000);
    return text;
}

// Frees `doc` outside the timed part of the loop.
void deleteUntimed(benchmark::State &state, AWN_XML_PARSER *doc)
{
    state.PauseTiming();
    ParserDelete(doc);
    state.ResumeTiming();
}

void modelParse(benchmark::State &state)
{
    const std::string &text = document();
    for (auto _ : state) {
        AWN_XML_PARSER *doc = ParserCreate();
        if (ParseString(doc, text.c_str()) != 0)
            state.SkipWithError("parse failed");
        deleteUntimed(state, doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void modelDelete(benchmark::State &state)
{
    const std::string &text = document();
    for (auto _ : state) {
        state.PauseTiming();
        AWN_XML_PARSER *doc = ParserCreate();
        ParseString(doc, text.c_str());
        state.ResumeTiming();
        ParserDelete(doc);
    }
}

void modelParseFile(benchmark::State &state)
{
    const std::string &text = document();
    char path[] = "/tmp/bench_awnxml_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        state.SkipWithError("cannot write the document");
    close(fd);
    for (auto _ : state) {
        AWN_XML_PARSER *doc = ParserCreate();
        if (Parse(doc, path, M_GENERIC) != 0)
            state.SkipWithError("parse failed");
        deleteUntimed(state, doc);
    }
    unlink(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void modelWrite(benchmark::State &state)
{
    const std::string &text = document();
    AWN_XML_PARSER *doc = ParserCreate();
    ParseString(doc, text.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(ParserToString(doc, nullptr));
    ParserDelete(doc);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

struct Counts
{
    long elements = 0;
    long textBytes = 0;
};

void XMLCALL countStart(void *data, const XML_Char *, const XML_Char **) { ++static_cast<Counts *>(data)->elements; }
void XMLCALL countEnd(void *, const XML_Char *) {}
void XMLCALL countText(void *data, const XML_Char *, int length) { static_cast<Counts *>(data)->textBytes += length; }

void bareExpatParse(benchmark::State &state)
{
    const std::string &text = document();
    for (auto _ : state) {
        Counts counts;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, countStart, countEnd);
        XML_SetCharacterDataHandler(parser, countText);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(modelParse)->Unit(benchmark::kMillisecond);
BENCHMARK(modelParseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(modelDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(modelWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(bareExpatParse)->Unit(benchmark::kMillisecond);

// Keeps the smallest CPU time per iteration of each benchmark for the
// closing ratios.
class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            double time = run.GetAdjustedCPUTime();
            if (!times.count(name) || time < times[name])
                times[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("results document: %.1f MB\n", document().size() / 1e6);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.times["bareExpatParse"];
    const struct
    {
        const char *name;
        double goal;
    } ratios[] = {{"modelParse", 2.5}, {"modelParseFile", 2.5}, {"modelDelete", 0.5}};
    for (const auto &ratio : ratios) {
        if (bare > 0 && reporter.times.count(ratio.name))
            std::printf("%s / bareExpatParse (CPU): %.2f (goal: at most %.1f)\n", ratio.name,
                        reporter.times[ratio.name] / bare, ratio.goal);
    }
    benchmark::Shutdown();
    return 0;
}
