#include "awnxpars.h"

#include "array.h"
#include "awnassert.h"
#include "awnseams.h"
#include "awnxnode_p.h"

#include <expat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <unistd.h>

namespace {

const int kVersionMajor = 2;
const int kVersionMinor = 1;
const int kStrSize = 512;      // initial size of a document's markup buffer
const int kChunk = 256;        // bytes handed to expat per file read
const int kMaxDepth = 256;     // deepest element nesting accepted
const size_t kDeclSize = 256;  // room of a formatted declaration line
const char kDocType[] = "<!DOCTYPE RESULTS SYSTEM \"awnres.dtd\">";
const char kNoMemory[] = "no more memory available";

int g_LastError = 0;
char *g_ErrorText = nullptr;

// A document record with the arena that holds its parsed tree.
struct Document
{
    AWN_XML_PARSER record; // first, so the record's address is the document's
    AwnxArena arena;
};

Document *documentOf(AWN_XML_PARSER *doc) { return reinterpret_cast<Document *>(doc); }
char g_EncodingCopy[256]; // result of ParserGetEncoding

int fail(int code)
{
    g_LastError = code;
    return code;
}

int ok()
{
    g_LastError = 0;
    return 0;
}

// Replaces the error text by the formatted message (sized for it).
__attribute__((format(printf, 1, 2))) void setErrorText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = nullptr;
    if (vasprintf(&text, format, args) < 0)
        text = nullptr;
    va_end(args);
    std::free(g_ErrorText);
    g_ErrorText = text;
}

// The declaration line for `encoding` and the document's mode, into `out`.
void formatDeclaration(char *out, const char *encoding, AWN_MODE mode)
{
    std::snprintf(out, kDeclSize, "<?xml version=\"1.0\" encoding=\"%s\" standalone=\"%s\" ?>", encoding,
                  mode == M_GENERIC ? "yes" : "no");
}

bool startsWith(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Puts the declaration `text` first in the prolog: it replaces item 0 only
// when that is a declaration, so a comment or DOCTYPE there is kept.
int setDeclaration(AWN_XML_NODE *prolog, const char *text)
{
    if (NodeGetCommentCount(prolog) > 0 && startsWith(NodeGetCommentByIndex(prolog, 0), "<?xml"))
        return NodeSetCommentByIndex(prolog, text, 0);
    return NodeInsertComment(prolog, text, 0);
}

// Writes the time and the component's version into the prolog's creation
// comment, found by its own text (or an older marker), or appends one.
int UpdateVersionComment(AWN_XML_PARSER *doc)
{
    if (!doc->pPI)
        return 0;
    time_t now = AwnNow();
    struct tm local;
    localtime_r(&now, &local);
    char text[128];
    std::snprintf(text, sizeof text, "<!-- created %02d.%02d.%d %02d:%02d:%02d with DUVED Version %d.%d -->",
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  kVersionMajor, kVersionMinor);
    for (int i = 0; i < NodeGetCommentCount(doc->pPI); ++i) {
        const char *item = NodeGetCommentByIndex(doc->pPI, i);
        if (std::strstr(item, "with DUVED Version") || std::strstr(item, "AWNX"))
            return NodeSetCommentByIndex(doc->pPI, text, i);
    }
    return NodeAddComment(doc->pPI, text);
}

// Deletes the prolog holder of a document without a root. Nothing of the
// document then lives in its arena any more, so the arena is freed too.
void deleteProlog(AWN_XML_PARSER *doc)
{
    if (doc->pPI)
        NodeDelete(doc->pPI);
    doc->pPI = nullptr;
    documentOf(doc)->arena.release();
}

// Deletes the tree and what was made from it; the document is empty again.
void clearTree(AWN_XML_PARSER *doc)
{
    if (doc->pRoot)
        NodeDelete(doc->pRoot);
    doc->pRoot = doc->pCurrent = nullptr;
    deleteProlog(doc);
    doc->RootPending = 1;
    doc->ElementCount = doc->AttrCount = 0;
    std::free(doc->String);
    doc->String = nullptr;
    doc->StrLength = 0;
    std::free(doc->Encoding);
    doc->Encoding = nullptr;
}

// An encoding name as XML allows it: a letter, then letters, digits, . _ -
bool isEncodingName(const char *name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0]))
        return false;
    for (const char *p = name + 1; *p; ++p)
        if (!letter(*p) && !(*p >= '0' && *p <= '9') && *p != '.' && *p != '_' && *p != '-')
            return false;
    return true;
}

} // namespace

// ---- Document record ----

AWN_XML_PARSER *ParserCreate(void)
{
    Document *document = new (std::nothrow) Document();
    char *str = static_cast<char *>(std::calloc(1, kStrSize));
    if (!document || !str) {
        delete document;
        std::free(str);
        fail(-33);
        return nullptr;
    }
    AWN_XML_PARSER *doc = &document->record;
    doc->pStr = str;
    doc->IgnoreSpace = 1;
    doc->RootPending = 1;
    doc->Indent = 4;
    doc->Mode = M_AUTO;
    doc->ErrorHandling = 2;
    ok();
    return doc;
}

int ParserDelete(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    clearTree(Parser);
    std::free(Parser->pStr);
    delete documentOf(Parser);
    std::free(g_ErrorText);
    g_ErrorText = nullptr;
    return ok();
}

int ParserClearRoot(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    if (!Parser->pRoot)
        return fail(-1);
    clearTree(Parser);
    return ok();
}

AWN_XML_NODE *ParserCreateRoot(AWN_XML_PARSER *Parser, const char *Name, AWN_MODE Mode)
{
    AWN_ASSERT_RET(Parser, "Parser", (fail(-1), nullptr));
    AWN_ASSERT_RET(Parser->pRoot == nullptr, "Parser->pRoot == __null", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", (fail(-1), nullptr));
    Parser->Mode = Mode;
    deleteProlog(Parser);
    Parser->pPI = NodeCreate("", T_PROCINST);
    char declaration[kDeclSize];
    formatDeclaration(declaration, "ISO-8859-1", Mode);
    bool built = Parser->pPI && NodeAddComment(Parser->pPI, declaration) == 0 &&
                 (Mode == M_GENERIC || NodeAddComment(Parser->pPI, kDocType) == 0) &&
                 UpdateVersionComment(Parser) == 0 && (Parser->pRoot = NodeCreate(Name, T_ELEMENT)) != nullptr;
    if (!built) {
        clearTree(Parser);
        fail(-33);
        return nullptr;
    }
    NodeSetIndent(Parser->Indent);
    ok();
    return Parser->pRoot;
}

int ParserSetEncoding(AWN_XML_PARSER *Parser, const char *Encoding)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    AWN_ASSERT_RET(Parser->pPI, "Parser->pPI", fail(-1));
    // The line must fit its buffer and stay a well-formed declaration.
    const size_t maxName = kDeclSize - 1 - (sizeof("<?xml version=\"1.0\" encoding=\"\" standalone=\"yes\" ?>") - 1);
    if (Encoding && (std::strlen(Encoding) > maxName || !isEncodingName(Encoding)))
        return fail(-1);
    char *copy = Encoding ? strdup(Encoding) : nullptr;
    if (Encoding && !copy)
        return fail(-33);
    char declaration[kDeclSize];
    formatDeclaration(declaration, Encoding ? Encoding : "ISO-8859-1", Parser->Mode);
    if (setDeclaration(Parser->pPI, declaration) != 0) {
        std::free(copy);
        return fail(NodeGetLastError());
    }
    std::free(Parser->Encoding);
    Parser->Encoding = copy;
    return ok();
}

const char *ParserGetEncoding(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", "");
    if (Parser->Encoding)
        return Parser->Encoding;
    g_EncodingCopy[0] = '\0';
    if (!Parser->pPI || NodeGetCommentCount(Parser->pPI) == 0)
        return g_EncodingCopy;
    std::snprintf(g_EncodingCopy, sizeof g_EncodingCopy, "%s", NodeGetCommentByIndex(Parser->pPI, 0));
    StrUpper(g_EncodingCopy);
    char *p = std::strstr(g_EncodingCopy, "ENCODING");
    if (!p)
        return "";
    const char *separators = " =\"'";
    p += std::strlen("ENCODING");
    p += std::strspn(p, separators);
    p[std::strcspn(p, separators)] = '\0';
    return p;
}

AWN_XML_NODE *ParserGetRoot(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", nullptr);
    return Parser->pRoot;
}

AWN_XML_NODE *ParserGetPI(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", nullptr);
    return Parser->pPI;
}

int ParserGetIndent(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", 0);
    return Parser->Indent;
}

int ParserGetIgnoreSpace(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", 0);
    return Parser->IgnoreSpace;
}

int ParserGetElementCount(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", 0);
    return Parser->ElementCount;
}

int ParserGetAttrCount(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", 0);
    return Parser->AttrCount;
}

int ParserSetIndent(AWN_XML_PARSER *Parser, int Indent)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    Parser->Indent = Indent;
    return ok();
}

int ParserSetIgnoreSpace(AWN_XML_PARSER *Parser, int IgnoreSpace)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    Parser->IgnoreSpace = IgnoreSpace;
    return ok();
}

int ParserSetErrorHandling(AWN_XML_PARSER *Parser, AWN_ERROR_HANDLING ErrorHandling)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    Parser->ErrorHandling = ErrorHandling;
    return ok();
}

int ParserGetLastError(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", -1);
    return g_LastError;
}

const char *ParserGetErrorString(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", nullptr);
    if (g_LastError == 0)
        setErrorText("%s", "");
    return g_ErrorText;
}

// ---- Parsing ----

int Utf8ToLatin1(char *destination, const char *source, int limit)
{
    const unsigned char *in = reinterpret_cast<const unsigned char *>(source);
    char *out = destination;
    int used = 0;
    while (used < limit && in[used] != 0) {
        unsigned char c = in[used];
        if (c < 0x80) { // the common case: plain ASCII is copied as it is
            *out++ = static_cast<char>(c);
            ++used;
            continue;
        }
        // Bytes a multi-byte character takes along, within the piece.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        int available = 0;
        while (available < extra && used + 1 + available < limit && in[used + 1 + available] != 0)
            ++available;
        if (extra == 1 && available == 1 && c < 0xC4) // U+0080 to U+00FF
            *out++ = static_cast<char>(((c << 6) & 0xFF) | (in[used + 1] & 0x3F));
        else if (extra > 0) // beyond ISO-8859-1, or cut off at the piece's end
            *out++ = '?';
        else
            *out++ = static_cast<char>(c);
        used += 1 + available;
    }
    *out = '\0';
    return static_cast<int>(out - destination);
}

namespace {

// A growable byte buffer of one parse run.
struct Buffer
{
    char *data = nullptr;
    size_t length = 0;
    size_t size = 0;

    // Room for `more` bytes and a 0 byte behind the content.
    bool reserve(size_t more)
    {
        if (length + more + 1 <= size)
            return true;
        size_t wanted = size ? size : 256;
        while (wanted < length + more + 1)
            wanted *= 2;
        char *grown = static_cast<char *>(std::realloc(data, wanted));
        if (!grown)
            return false;
        data = grown;
        size = wanted;
        return true;
    }

    // Appends `n` UTF-8 bytes as ISO-8859-1; false without memory.
    bool appendLatin1(const char *text, int n)
    {
        if (!reserve(static_cast<size_t>(n)))
            return false;
        length += static_cast<size_t>(Utf8ToLatin1(data + length, text, n));
        return true;
    }

    // `text` (0-terminated UTF-8) as ISO-8859-1, replacing the content.
    const char *latin1(const char *text)
    {
        length = 0;
        return appendLatin1(text, static_cast<int>(std::strlen(text))) ? data : nullptr;
    }
};

// A growable list of pointers of one parse run.
template <typename T> struct Pointers
{
    T **data = nullptr;
    int count = 0;
    int size = 0;

    // Appends `item`; false without memory.
    bool push(T *item)
    {
        if (count == size) {
            int wanted = size ? 2 * size : 64;
            T **grown = static_cast<T **>(std::realloc(data, static_cast<size_t>(wanted) * sizeof(T *)));
            if (!grown)
                return false;
            data = grown;
            size = wanted;
        }
        data[count++] = item;
        return true;
    }
};

// The state of one parse run; the document is filled through it. The tree is
// built in the document's arena: each node's sub-nodes are collected until
// its end tag, then its lists are made at their final size in one go.
struct ParseRun
{
    AWN_XML_PARSER *doc;
    AwnxArena *arena;
    XML_Parser expat;
    int depth = 0;                 // open elements
    int subset = 0;                // open "[" of a DOCTYPE's internal subset
    int failure = 0;               // -33 or -44 when a handler stopped the run
    const char *reason = nullptr;  // message part for a stop with -44
    Buffer text;                   // character data not yet added to the tree
    Buffer markup;                 // the markup item being collected
    Buffer name;
    Buffer value;
    // The sub-nodes not yet in their lists: the prolog holder's first, then
    // those of each open element in turn.
    Pointers<AWN_XML_NODE> subs;
    Pointers<AWN_XML_ATTR> attrs;  // the attributes of a start tag
    // At depth d (0: the prolog holder) the open node and where its sub-nodes
    // begin in `subs`.
    AWN_XML_NODE *open[kMaxDepth + 1];
    int first[kMaxDepth + 1];
};

void stop(ParseRun *run, int code, const char *reason)
{
    if (run->failure)
        return;
    run->failure = code;
    run->reason = reason;
    XML_StopParser(run->expat, XML_FALSE);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The number of collected sub-nodes of the innermost open node.
int pendingSubs(const ParseRun *run) { return run->subs.count - run->first[run->depth]; }

// Adds the collected sub-node `sub` (null: made without memory) to the
// innermost open node.
void addSub(ParseRun *run, AWN_XML_NODE *sub)
{
    if (!sub || !run->subs.push(sub))
        stop(run, -33, nullptr);
}

// Adds the character data collected since the last markup as one text,
// joined to a text right before it as NodeAddData does.
void flushText(ParseRun *run)
{
    Buffer &text = run->text;
    if (text.length == 0)
        return;
    AWN_XML_NODE **last = pendingSubs(run) > 0 ? &run->subs.data[run->subs.count - 1] : nullptr;
    if (last && (*last)->Type == T_CONTENT) {
        size_t before = std::strlen((*last)->Text);
        if (!text.reserve(before))
            return stop(run, -33, nullptr);
        std::memmove(text.data + before, text.data, text.length);
        std::memcpy(text.data, (*last)->Text, before);
        text.length += before;
        --run->subs.count;
    }
    addSub(run, AwnxNewNode(run->arena, T_CONTENT, "", 0, text.data, text.length));
    text.length = 0;
}

// Gives the innermost open node its collected sub-nodes and closes it.
bool closeNode(ParseRun *run)
{
    int first = run->first[run->depth];
    bool made = AwnxAdoptAll(run->arena, run->open[run->depth], run->subs.data + first, run->subs.count - first);
    run->subs.count = first;
    if (run->depth > 0)
        --run->depth;
    run->doc->pCurrent = run->depth > 0 ? run->open[run->depth] : nullptr;
    return made;
}

// Removes white space at both ends of the first text among the collected
// sub-nodes of the innermost open element, as NodeTrimData does.
void trimFirstText(ParseRun *run)
{
    for (int i = run->first[run->depth]; i < run->subs.count; ++i) {
        char *text = run->subs.data[i]->Text;
        if (run->subs.data[i]->Type != T_CONTENT)
            continue;
        size_t length;
        const char *start = AwnxTrimmed(text, &length);
        std::memmove(text, start, length);
        text[length] = '\0';
        return;
    }
}

// A start tag: the first one makes the root, every later one a child of the
// open element; its attributes follow in expat's order.
void XMLCALL StartElementHandler(void *data, const XML_Char *name, const XML_Char **attributes)
{
    ParseRun *run = static_cast<ParseRun *>(data);
    AWN_XML_PARSER *doc = run->doc;
    flushText(run);
    if (run->failure)
        return;
    // The writer and NodeDelete recurse once per level.
    if (run->depth == kMaxDepth)
        return stop(run, -44, "elements nested too deeply");
    const char *converted = run->name.latin1(name);
    AWN_XML_NODE *element = converted ? AwnxNewNode(run->arena, T_ELEMENT, converted, run->name.length, nullptr, 0)
                                      : nullptr;
    if (element && doc->RootPending) {
        doc->pRoot = element;
        doc->RootPending = 0;
    } else {
        addSub(run, element);
        if (run->failure)
            return;
    }
    ++run->depth;
    run->open[run->depth] = element;
    run->first[run->depth] = run->subs.count;
    doc->pCurrent = element;
    ++doc->ElementCount;
    run->attrs.count = 0;
    for (const XML_Char **a = attributes; a[0]; a += 2) {
        ++doc->AttrCount;
        const char *attrName = run->name.latin1(a[0]);
        const char *attrValue = run->value.latin1(a[1]);
        AWN_XML_ATTR *attr = attrName && attrValue ? AwnxNewAttr(run->arena, attrName, run->name.length, attrValue,
                                                                 run->value.length)
                                                   : nullptr;
        if (!attr || !run->attrs.push(attr)) {
            stop(run, -33, nullptr);
            break;
        }
    }
    if (!AwnxSetAttributes(run->arena, element, run->attrs.data, run->attrs.count))
        stop(run, -33, nullptr);
}

// An end tag: with IgnoreSpace the element's first text loses its trailing
// and leading white space; its parent becomes the open element again.
void XMLCALL EndElementHandler(void *data, const XML_Char *)
{
    ParseRun *run = static_cast<ParseRun *>(data);
    flushText(run);
    if (run->failure)
        return;
    if (run->doc->IgnoreSpace)
        trimFirstText(run);
    if (!closeNode(run))
        stop(run, -33, nullptr);
}

// A piece of character data, collected until the next markup (see
// flushText); with IgnoreSpace a piece of white space only is dropped.
void XMLCALL CharacterDataHandler(void *data, const XML_Char *piece, int length)
{
    ParseRun *run = static_cast<ParseRun *>(data);
    if (run->failure)
        return;
    if (run->doc->IgnoreSpace) {
        // White space is ASCII, so the piece is checked before conversion.
        int i = 0;
        while (i < length && isSpace(piece[i]))
            ++i;
        if (i == length) // white space only: dropped
            return;
    }
    if (!run->text.appendLatin1(piece, length))
        stop(run, -33, nullptr);
}

// Markup items expat reports nowhere else: the declaration, comments, the
// DOCTYPE (in several pieces, collected up to its ">"), white space outside
// the root, CDATA markers. Each complete item becomes a comment node; the
// buffer grows with it, so no item is cut.
void XMLCALL DefaultHandler(void *data, const XML_Char *piece, int length)
{
    ParseRun *run = static_cast<ParseRun *>(data);
    AWN_XML_PARSER *doc = run->doc;
    flushText(run);
    if (run->failure)
        return;
    if (!doc->InMarkup)
        run->markup.length = 0;
    size_t start = run->markup.length;
    if (!run->markup.appendLatin1(piece, length))
        return stop(run, -33, nullptr);
    doc->pStr = run->markup.data;
    const char *part = run->markup.data + start;
    if (std::strstr(part, "<!"))
        doc->InMarkup = 1;
    // The declarations inside a DOCTYPE's "[...]" end in ">" too; only the
    // ">" after the subset ends the DOCTYPE.
    if (doc->InMarkup && length == 1 && (*piece == '[' || *piece == ']'))
        run->subset += *piece == '[' ? 1 : -1;
    if (doc->InMarkup && run->subset <= 0 && std::strchr(part, '>'))
        doc->InMarkup = 0;
    if (doc->InMarkup)
        return;
    const char *item = run->markup.data;
    while (isSpace(*item))
        ++item;
    if (*item == '\0')
        return;
    char buffer[128];
    const char *comment = AwnxCommentText(item, buffer);
    addSub(run, AwnxNewNode(run->arena, T_COMMENT, "", 0, comment, std::strlen(comment)));
}

void XMLCALL ProcessingInstructionHandler(void *, const XML_Char *, const XML_Char *)
{
    // Processing instructions are dropped.
}

// Any encoding expat does not know is read byte for byte as ISO-8859-1.
int XMLCALL UnknownEncodingHandler(void *, const XML_Char *, XML_Encoding *info)
{
    for (int i = 0; i < 256; ++i)
        info->map[i] = i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Prepares a parse run of `doc`: an expat parser with the handlers and a new
// prolog holder. False without memory (its message set).
bool beginRun(ParseRun *run, AWN_XML_PARSER *doc)
{
    run->doc = doc;
    run->arena = &documentOf(doc)->arena;
    run->expat = XML_ParserCreate(nullptr);
    // The markup buffer replaces pStr for the run and is handed back after.
    run->markup.data = doc->pStr;
    run->markup.size = doc->pStr ? kStrSize : 0;
    deleteProlog(doc);
    doc->pPI = NodeCreate("", T_PROCINST);
    run->open[0] = doc->pPI;
    run->first[0] = 0;
    if (!run->expat || !doc->pPI) {
        if (run->expat)
            XML_ParserFree(run->expat);
        setErrorText("%s", kNoMemory);
        return false;
    }
    XML_SetUserData(run->expat, run);
    XML_SetElementHandler(run->expat, StartElementHandler, EndElementHandler);
    XML_SetCharacterDataHandler(run->expat, CharacterDataHandler);
    XML_SetDefaultHandler(run->expat, DefaultHandler);
    XML_SetProcessingInstructionHandler(run->expat, ProcessingInstructionHandler);
    XML_SetUnknownEncodingHandler(run->expat, UnknownEncodingHandler, nullptr);
    doc->pRoot = doc->pCurrent = nullptr;
    doc->RootPending = 1;
    doc->InMarkup = 0;
    return true;
}

// Ends a parse run: frees expat and the run's buffers. A failed run stores
// its message and treats the tree as ErrorHandling says. Returns `result`,
// or the failure's code.
int endRun(ParseRun *run, bool parsed, const char *filename)
{
    AWN_XML_PARSER *doc = run->doc;
    int result = 0;
    // Text read before a syntax error belongs to the partial tree, which
    // ErrorHandling may keep.
    if (!run->failure && doc->pCurrent)
        flushText(run);
    // Elements left open by a failure keep what they hold so far.
    while (run->depth > 0)
        closeNode(run);
    if (!closeNode(run) && !run->failure)
        run->failure = -33;
    if (!parsed || run->failure) {
        result = run->failure ? run->failure : -44;
        const char *reason = run->reason ? run->reason : XML_ErrorString(XML_GetErrorCode(run->expat));
        unsigned long line = XML_GetCurrentLineNumber(run->expat);
        unsigned long column = XML_GetCurrentColumnNumber(run->expat);
        if (result == -33)
            setErrorText("%s", kNoMemory);
        else if (filename)
            setErrorText("Error in file %s:\n%s at line %lu, column %lu\n", filename, reason, line, column);
        else
            setErrorText("Error %s at line %lu, column %lu\n", reason, line, column);
    }
    XML_ParserFree(run->expat);
    std::free(run->text.data);
    std::free(run->name.data);
    std::free(run->value.data);
    std::free(run->subs.data);
    std::free(run->attrs.data);
    doc->pStr = run->markup.data;
    if (result != 0) {
        if (doc->ErrorHandling != 0 && doc->ErrorHandling != 3)
            std::fprintf(stderr, "AWNXML - Parser Error\n%s", g_ErrorText ? g_ErrorText : "");
        if (doc->ErrorHandling != 0 && doc->ErrorHandling != 1)
            clearTree(doc);
        return fail(result);
    }
    return ok();
}

// Feeds `length` bytes to expat; false on an error or a stop.
bool feed(ParseRun *run, const char *bytes, size_t length, bool final)
{
    return XML_Parse(run->expat, bytes, static_cast<int>(length), final) == XML_STATUS_OK && !run->failure;
}

} // namespace

int Parse(AWN_XML_PARSER *Parser, const char *Filename, AWN_MODE Mode)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    AWN_ASSERT_RET(Mode == M_AUTO || Mode == M_GENERIC || Mode == M_AWN_RESULT,
                   "Mode == M_AUTO || Mode == M_GENERIC || Mode == M_AWN_RESULT", fail(-1));
    AWN_ASSERT_RET(Filename, "Filename", fail(-1));
    AWN_ASSERT_RET(Parser->pRoot == nullptr, "Parser->pRoot == __null", fail(-1));
    FILE *fp = access(Filename, F_OK) == 0 ? std::fopen(Filename, "rb") : nullptr;
    if (!fp) {
        setErrorText("can't access file %s", Filename);
        return fail(-16);
    }
    Parser->Mode = Mode;
    ParseRun run;
    if (!beginRun(&run, Parser)) {
        std::fclose(fp);
        return fail(-33);
    }
    char chunk[kChunk];
    // A UTF-8 byte-order mark is dropped; other first bytes start the chunk.
    size_t kept = std::fread(chunk, 1, 3, fp);
    if (kept == 3 && std::memcmp(chunk, "\xEF\xBB\xBF", 3) == 0)
        kept = 0;
    bool parsed = true;
    bool readError = std::ferror(fp) != 0;
    for (bool final = false; parsed && !final && !readError;) {
        size_t n = kept + std::fread(chunk + kept, 1, kChunk - kept, fp);
        kept = 0;
        // A file that cannot be read (a directory, an I/O error) is no parse
        // error: its chunk is not handed on.
        readError = std::ferror(fp) != 0;
        final = n < kChunk;
        if (!readError)
            parsed = feed(&run, chunk, n, final);
    }
    std::fclose(fp);
    int result = endRun(&run, parsed, Filename);
    if (result == 0 && readError) {
        clearTree(Parser);
        setErrorText("can't access file %s", Filename);
        return fail(-16);
    }
    if (result != 0)
        return result;
    // The tree now holds single-byte text, whatever the file declared.
    return ParserSetEncoding(Parser, nullptr);
}

int ParseString(AWN_XML_PARSER *Parser, const char *XmlData)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    AWN_ASSERT_RET(XmlData, "XmlData", fail(-1));
    AWN_ASSERT_RET(Parser->pRoot == nullptr, "Parser->pRoot == __null", fail(-1));
    Parser->Mode = M_GENERIC;
    ParseRun run;
    if (!beginRun(&run, Parser))
        return fail(-33);
    // expat takes an int length: hand very long texts over in parts.
    const size_t maxPart = 1u << 30;
    size_t left = std::strlen(XmlData);
    bool parsed = true;
    do {
        size_t n = left < maxPart ? left : maxPart;
        parsed = feed(&run, XmlData, n, n == left);
        XmlData += n;
        left -= n;
    } while (parsed && left > 0);
    return endRun(&run, parsed, nullptr);
}

// ---- Writing ----

int ParserFWrite(AWN_XML_PARSER *Parser, FILE *fp)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    UpdateVersionComment(Parser);
    AWN_ASSERT_RET(Parser->pPI, "Parser->pPI", fail(-1));
    AWN_ASSERT_RET(fp, "fp", fail(-1));
    NodeSetIndent(Parser->Indent);
    NodeFWrite(Parser->pPI, fp);
    if (NodeGetLastError() == 0 && Parser->pRoot)
        NodeFWrite(Parser->pRoot, fp);
    int result = NodeGetLastError();
    return result == 0 ? ok() : fail(result);
}

namespace {

// Writes the document to `fp` and closes it: the first error of both.
int writeAndClose(AWN_XML_PARSER *doc, FILE *fp)
{
    int result = ParserFWrite(doc, fp);
    // A full card shows only when the last buffer goes out.
    if (std::fclose(fp) != 0 && result == 0)
        result = -21;
    return result == 0 ? ok() : fail(result);
}

} // namespace

int ParserSave(AWN_XML_PARSER *Parser, const char *Filename)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    AWN_ASSERT_RET(Filename != nullptr, "Filename != __null", fail(-1));
    FILE *fp = std::fopen(Filename, "w");
    if (!fp)
        return fail(-21);
    return writeAndClose(Parser, fp);
}

int ParserWrite(AWN_XML_PARSER *Parser, int fd)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    FILE *fp = fdopen(fd, "w");
    if (!fp)
        return fail(-21);
    return writeAndClose(Parser, fp);
}

int ParserDump(AWN_XML_PARSER *Parser)
{
    AWN_ASSERT_RET(Parser, "Parser", fail(-1));
    return ParserFWrite(Parser, stdout);
}

char *ParserToString(AWN_XML_PARSER *Parser, int *Length)
{
    static char empty[1] = "";
    AWN_ASSERT_RET(Parser, "Parser", empty);
    UpdateVersionComment(Parser);
    AWN_ASSERT_RET(Parser->pPI, "Parser->pPI", empty);
    NodeSetIndent(Parser->Indent);
    std::free(Parser->String);
    Parser->StrLength = NodeLength(Parser->pPI) + (Parser->pRoot ? NodeLength(Parser->pRoot) : 0);
    Parser->String = static_cast<char *>(std::malloc(static_cast<size_t>(Parser->StrLength) + 1));
    if (!Parser->String) {
        Parser->StrLength = 0;
        if (Length)
            *Length = 0;
        fail(-33);
        return empty;
    }
    if (Length)
        *Length = Parser->StrLength;
    Parser->String[0] = '\0';
    NodeToString(Parser->pPI, Parser->String);
    if (Parser->pRoot)
        NodeToString(Parser->pRoot, Parser->String);
    AWN_ASSERT_RET(std::strlen(Parser->String) == static_cast<size_t>(Parser->StrLength),
                   "strlen(Parser->String) == Parser->StrLength", Parser->String);
    ok();
    return Parser->String;
}

int AwnxGetMajorVersion(void) { return kVersionMajor; }
int AwnxGetMinorVersion(void) { return kVersionMinor; }
