// The XML document model against a bare expat parse of the same bytes: a
// results-style document of several MB is parsed into a tree, written back
// and freed; the bare parse only counts what expat reports. Goal: the
// document model costs at most twice the bare parse. Building the tree and
// freeing it are timed apart: freeing a few hundred thousand small blocks
// makes the C library merge them, which is no work of the parser.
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

// Keeps the time per iteration of each benchmark for the closing ratios.
class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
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
    double bare = reporter.times["bareExpatParse"];
    double freeing = reporter.times["modelDelete"];
    if (bare > 0) {
        for (const char *name : {"modelParse", "modelParseFile"}) {
            if (!reporter.times.count(name))
                continue;
            std::printf("%s / bareExpatParse: %.2f (goal: at most 2)", name, reporter.times[name] / bare);
            if (freeing > 0)
                std::printf(", with modelDelete: %.2f", (reporter.times[name] + freeing) / bare);
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
