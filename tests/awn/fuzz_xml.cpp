// Parses arbitrary text, writes what was read, and parses the written text
// again: every way of writing a tree must agree on its bytes, and the lists
// of every node must stay consistent, whatever the input.
#include "awnseams.h"
#include "awnxnode_p.h"
#include "awnxpars.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

time_t fixedNow() { return 1709629622; }

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Writes the document and checks that the text, its length and the node
// lengths agree. Returns the text (owned by the document).
const char *writeChecked(AWN_XML_PARSER *doc)
{
    if (ParserGetRoot(doc))
        check(NodeCheckLists(ParserGetRoot(doc)));
    int length = -1;
    const char *text = ParserToString(doc, &length);
    int expected = NodeLength(ParserGetPI(doc)) + (ParserGetRoot(doc) ? NodeLength(ParserGetRoot(doc)) : 0);
    check(length == expected && std::strlen(text) == static_cast<size_t>(length));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AwnSetTimeSource(fixedNow);
    const std::string input(reinterpret_cast<const char *>(data), size);
    AWN_XML_PARSER *doc = ParserCreate();
    // Keep the partial tree of a failed parse every other time, so the
    // writer also sees documents cut anywhere.
    ParserSetErrorHandling(doc, size % 2 ? 0 : 3);
    ParserSetIgnoreSpace(doc, size % 3 != 0);
    int result = ParseString(doc, input.c_str());
    if (ParserGetPI(doc)) {
        // The tree holds single-byte text now; say so, as Parse does.
        ParserSetEncoding(doc, nullptr);
        const char *text = writeChecked(doc);
        if (result == 0) {
            AWN_XML_PARSER *again = ParserCreate();
            ParserSetErrorHandling(again, 3);
            if (ParseString(again, text) == 0)
                writeChecked(again);
            ParserDelete(again);
        }
    }
    ParserDelete(doc);
    return 0;
}
