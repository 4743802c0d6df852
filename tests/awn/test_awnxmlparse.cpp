// XML documents: prolog, writer layout and consistency, parsing over expat,
// parse errors and failed writes.
#include "awnseams.h"
#include "awnxnode_p.h"
#include "awnxpars.h"

#include "localtime.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>

namespace {

using vyx::test::readFile;

// Writes XML documents, parses them back and compares the bytes, the tree and the error texts. A
// Doc owns its parser object, and nodes taken from it are borrowed until it is cleared or deleted.
// The fixture gives each test its own directory and a fixed clock, because the creation comment
// holds the time. parsed() sends text through a file into Parse(), while written() produces the
// document by three routes that must agree and asks xmllint whether it is well formed. xmllint()
// then reads the file that written() left, so it must come second.
struct DocFree
{
    void operator()(AWN_XML_PARSER *doc) const { ParserDelete(doc); }
};
using Doc = std::unique_ptr<AWN_XML_PARSER, DocFree>;

// The time source is a plain function pointer without arguments, so the time it returns has to be
// global. A test may move it between two saves.
time_t g_now;
time_t fixedNow() { return g_now; }

using vyx::test::localTime;

const char kGenericDecl[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n";
const char kCreated[] = "<!-- created 05.03.2024 09:07:02 with DUVED Version 2.1 -->\n";

class XmlDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 09:07:02 on 5 March shows whether leading zeros are written; kCreated holds the same
        // moment, so change both together.
        g_now = localTime(2024, 3, 5, 9, 7, 2);
        AwnSetTimeSource(fixedNow);
    }
    void TearDown() override { AwnSetTimeSource(nullptr); }

    std::string file(const std::string &name) const { return root.file("/" + name); }
    std::string write(const std::string &name, const std::string &content) const { return root.write("/" + name, content); }
    Doc parsed(const std::string &content, int expected = 0)
    {
        Doc doc(ParserCreate());
        // A failure here does not stop the test: the document comes back in any case and the
        // caller has to check for a root.
        EXPECT_EQ(Parse(doc.get(), write("in.xml", content).c_str(), M_GENERIC), expected)
            << (ParserGetErrorString(doc.get()) ? ParserGetErrorString(doc.get()) : "");
        return doc;
    }
    // The document's text, checked against the other two ways of writing it
    // and against xmllint.
    std::string written(AWN_XML_PARSER *doc)
    {
        int length = -1;
        std::string text = ParserToString(doc, &length);
        EXPECT_EQ(length, static_cast<int>(text.size()));
        // The computed length must match the text too; a document without a root has just its
        // prolog.
        EXPECT_EQ(NodeLength(ParserGetPI(doc)) + (ParserGetRoot(doc) ? NodeLength(ParserGetRoot(doc)) : 0), length);
        std::string path = file("out.xml");
        EXPECT_EQ(ParserSave(doc, path.c_str()), 0);
        EXPECT_EQ(readFile(path), text);
        int fd = open(file("fd.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(ParserWrite(doc, fd), 0);
        EXPECT_EQ(readFile(file("fd.xml")), text);
        // --noout prints no document, so the exit status alone tells whether the text is well
        // formed. The quotes keep the path one word for the shell.
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << text;
        return text;
    }
    // What xmllint reads at `xpath` in the last written file.
    std::string xmllint(const std::string &xpath)
    {
        // The expression stands between single quotes in a shell command, so it must not contain
        // one.
        std::string command = "xmllint --xpath '" + xpath + "' '" + file("out.xml") + "'";
        FILE *p = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
        // One line end is cut, no more, so a value that ends in one itself keeps it.
        if (!out.empty() && out.back() == '\n') // xmllint ends its output with one
            out.pop_back();
        return out;
    }

    vyx::test::TempRoot root;
};

TEST_F(XmlDoc, ResultsDocumentByteExact)
{
    struct Case
    {
        // The mode decides the prolog: M_AWN_RESULT writes standalone="no" and adds the DOCTYPE
        // line, M_GENERIC does neither.
        AWN_MODE mode;
        const char *prolog; // the lines before the creation comment
    };
    const Case cases[] = {
        {M_GENERIC, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"},
        {M_AWN_RESULT, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                       "<!DOCTYPE RESULTS SYSTEM \"awnres.dtd\">\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Doc doc(ParserCreate());
        AWN_XML_NODE *results = ParserCreateRoot(doc.get(), "RESULTS", c.mode);
        ASSERT_NE(results, nullptr);
        EXPECT_STREQ(ParserGetEncoding(doc.get()), "ISO-8859-1");
        // Changes the encoding in the declaration that ParserCreateRoot already made; the rest of
        // the prolog stays.
        ASSERT_EQ(ParserSetEncoding(doc.get(), "UTF-8"), 0);
        EXPECT_STREQ(ParserGetEncoding(doc.get()), "UTF-8");
        NodeAddAttr(results, "version", "1");
        NodeAddData(NodeAddChildElement(results, "DEVICE"), "A&B");
        EXPECT_EQ(written(doc.get()), std::string(c.prolog) + kCreated +
                                          "\n"
                                          "<RESULTS version=\"1\">\n"
                                          "    <DEVICE>A&amp;B</DEVICE>\n"
                                          "</RESULTS>\n");
        // xmllint undoes the escaping, so the escaped ampersand in the file must come back as A&B.
        EXPECT_EQ(xmllint("string(/RESULTS/DEVICE)"), "A&B");
    }
}

TEST_F(XmlDoc, ResultModePrologHasTheDocType)
{
    Doc doc(ParserCreate());
    ParserCreateRoot(doc.get(), "RESULTS", M_AWN_RESULT);
    EXPECT_EQ(written(doc.get()), std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\" ?>\n"
                                              "<!DOCTYPE RESULTS SYSTEM \"awnres.dtd\">\n") +
                                      kCreated + "\n<RESULTS></RESULTS>\n");
}

TEST_F(XmlDoc, SavingAgainRewritesTheOneCreationComment)
{
    Doc doc(ParserCreate());
    ParserCreateRoot(doc.get(), "R", M_GENERIC);
    // written() itself writes the document three times, so six writes must still leave one
    // comment.
    written(doc.get());
    g_now = localTime(2025, 12, 31, 23, 59, 58);
    std::string second = written(doc.get());
    EXPECT_EQ(second, std::string(kGenericDecl) +
                          "<!-- created 31.12.2025 23:59:58 with DUVED Version 2.1 -->\n\n<R></R>\n");

    // A document with the older marker gets its comment replaced too.
    Doc old = parsed("<!-- created by AWNX 1.0 --><R/>");
    EXPECT_EQ(written(old.get()), std::string(kGenericDecl) +
                                      "<!-- created 31.12.2025 23:59:58 with DUVED Version 2.1 -->\n\n<R></R>\n");
}

TEST_F(XmlDoc, IndentWidths)
{
    struct Case
    {
        int indent;
        const char *body;
    };
    // 4 is also the width when none is set. With 0 the line breaks stay and only the blanks go; a
    // negative width drops the line breaks too. An element with just a text stays on one line in
    // all three cases.
    const Case cases[] = {
        {4, "<A>\n    <B>x</B>\n    <C>\n        <D></D>\n    </C>\n</A>\n"},
        {0, "<A>\n<B>x</B>\n<C>\n<D></D>\n</C>\n</A>\n"},
        {-1, "<A><B>x</B><C><D></D></C></A>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.indent);
        Doc doc(ParserCreate());
        AWN_XML_NODE *a = ParserCreateRoot(doc.get(), "A", M_GENERIC);
        NodeAddData(NodeAddChildElement(a, "B"), "x");
        NodeAddChildElement(NodeAddChildElement(a, "C"), "D");
        ParserSetIndent(doc.get(), c.indent);
        // sizeof counts the final null byte, so minus 2 drops it and the line break. With a
        // negative width the empty line before the root is gone as well.
        std::string prolog = c.indent < 0 ? std::string(kGenericDecl, sizeof kGenericDecl - 2) +
                                                std::string(kCreated, sizeof kCreated - 2)
                                          : std::string(kGenericDecl) + kCreated + "\n";
        EXPECT_EQ(written(doc.get()), prolog + c.body);
    }
}

TEST_F(XmlDoc, WriterLayoutAndEscaping)
{
    using Build = std::function<void(AWN_XML_NODE *)>;
    struct Case
    {
        const char *what;
        Build build;
        // The text behind the prolog and its empty line. In texts all five special characters are
        // escaped; in attribute values only &, < and ", since XML allows > and ' between double
        // quotes.
        const char *root;
    };
    const Case cases[] = {
        {"empty element", [](AWN_XML_NODE *) {}, "<R></R>\n"},
        {"one text on one line", [](AWN_XML_NODE *r) { NodeAddData(r, "a<b"); }, "<R>a&lt;b</R>\n"},
        {"text specials", [](AWN_XML_NODE *r) { NodeAddData(r, "\"&'<>"); }, "<R>&quot;&amp;&apos;&lt;&gt;</R>\n"},
        {"text and a child",
         [](AWN_XML_NODE *r) { NodeAddData(r, "t"); NodeAddChildElement(r, "C"); },
         "<R>t\n    <C></C>\n</R>\n"},
        {"comment inside",
         [](AWN_XML_NODE *r) { NodeAddComment(r, "note"); },
         "<R>\n    <!-- note -->\n</R>\n"},
        {"attribute values escaped where XML needs it",
         [](AWN_XML_NODE *r) { NodeAddAttr(r, "v", "a&b<c>d\"e'f"); NodeAddAttr(r, "w", "plain"); },
         "<R v=\"a&amp;b&lt;c>d&quot;e'f\" w=\"plain\"></R>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc(ParserCreate());
        c.build(ParserCreateRoot(doc.get(), "R", M_GENERIC));
        EXPECT_EQ(written(doc.get()), std::string(kGenericDecl) + kCreated + "\n" + c.root);
    }
}

TEST_F(XmlDoc, NodeWritersAgree)
{
    Doc doc(ParserCreate());
    AWN_XML_NODE *r = ParserCreateRoot(doc.get(), "R", M_GENERIC);
    AWN_XML_NODE *a = NodeAddChildElement(r, "A");
    NodeAddAttr(a, "k", "v&");
    NodeAddData(a, "t");
    NodeAddComment(NodeAddChildElement(a, "B"), "c");
    // A is a child of R, but written alone it starts at the left margin, with its own sub-nodes
    // indented from there.
    const std::string expected = "<A k=\"v&amp;\">t\n    <B>\n        <!-- c -->\n    </B>\n</A>\n";

    // NodeLength leaves out the final null byte, so a buffer needs one more.
    EXPECT_EQ(NodeLength(a), static_cast<int>(expected.size()));
    // NodeToString appends behind the text already there.
    std::string buffer = "head:" + std::string(expected.size() + 1, '#');
    // Cuts the buffer's text to "head:"; the # signs behind it are only room. NodeToString gets no
    // size, so the caller must provide space for the old text, NodeLength and one byte.
    buffer[5] = '\0';
    // The result is the whole length, the 5 characters of "head:" included.
    EXPECT_EQ(NodeToString(a, &buffer[0]), static_cast<int>(5 + expected.size()));
    EXPECT_EQ(std::string(buffer.c_str()), "head:" + expected);

    EXPECT_EQ(NodeSave(a, file("node.xml").c_str()), 0);
    EXPECT_EQ(readFile(file("node.xml")), expected);
    int fd = open(file("fd.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(NodeWrite(a, fd), 0);
    EXPECT_EQ(readFile(file("fd.xml")), expected);
}

TEST_F(XmlDoc, XmllintReadsBackTheStoredValues)
{
    // Holds all five special characters and goes through both escaping rules, once as an attribute
    // and once as a text.
    const char *value = "a&b<c>d\"e'f";
    Doc doc(ParserCreate());
    AWN_XML_NODE *r = ParserCreateRoot(doc.get(), "R", M_GENERIC);
    NodeAddAttr(r, "v", value);
    NodeAddData(NodeAddChildElement(r, "T"), value);
    written(doc.get());
    EXPECT_EQ(xmllint("string(/R/@v)"), value);
    EXPECT_EQ(xmllint("string(/R/T)"), value);
}

TEST_F(XmlDoc, ParsedDocuments)
{
    using Check = std::function<void(AWN_XML_PARSER *)>;
    const std::string longText(300, 'x');
    struct Case
    {
        const char *what;
        std::string content;
        Check check;
    };
    // Gives the first text of the root, or a marker when it has none, so the checks need not test
    // the count themselves.
    auto rootText = [](AWN_XML_PARSER *d) {
        AWN_XML_NODE *r = ParserGetRoot(d);
        return NodeGetDataCount(r) ? std::string(NodeGetDataByIndex(r, 0)) : std::string("(none)");
    };
    // The inputs are parsed as files. An R element without content takes 7 bytes, so 256 - 7
    // letters make an input of just 256 bytes, and 512 - 7 one of 512, which puts the end of the
    // input on a round block size.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF<R>x</R>", [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), "x"); }},
        {"DOCTYPE is one prolog item",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE R SYSTEM \"awnres.dtd\">\n<R/>",
         [](AWN_XML_PARSER *d) {
             AWN_XML_NODE *pi = ParserGetPI(d);
             // The declaration and the DOCTYPE. Parse() puts its own full declaration in place of
             // the short one; ParseString() keeps the text as given.
             ASSERT_EQ(NodeGetCommentCount(pi), 2);
             EXPECT_STREQ(NodeGetCommentByIndex(pi, 0),
                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");
             EXPECT_STREQ(NodeGetCommentByIndex(pi, 1), "<!DOCTYPE R SYSTEM \"awnres.dtd\">");
         }},
        {"DOCTYPE with an internal subset is one prolog item",
         "<!DOCTYPE R [<!ELEMENT R ANY><!-- ] --><!ENTITY e \"x]>y\">]><R/>",
         [](AWN_XML_PARSER *d) {
             AWN_XML_NODE *pi = ParserGetPI(d);
             ASSERT_EQ(NodeGetCommentCount(pi), 2);
             // Neither the ] in the comment nor the ]> in the quoted entity value may end the
             // subset. The first item is the added declaration.
             EXPECT_STREQ(NodeGetCommentByIndex(pi, 1), "<!DOCTYPE R [<!ELEMENT R ANY><!-- ] --><!ENTITY e \"x]>y\">]>");
         }},
        {"a long comment is kept whole", "<R><!-- " + std::string(600, 'c') + " --></R>",
         [](AWN_XML_PARSER *d) {
             // The parser keeps all 600 characters, while NodeAddComment cuts plain text at 100.
             EXPECT_EQ(NodeGetCommentByIndex(ParserGetRoot(d), 0), "<!-- " + std::string(600, 'c') + " -->");
         }},
        {"comment inside an element", "<R><!-- c --><A/></R>",
         [](AWN_XML_PARSER *d) {
             EXPECT_STREQ(NodeGetCommentByIndex(ParserGetRoot(d), 0), "<!-- c -->");
             EXPECT_EQ(NodeGetChildCount(ParserGetRoot(d)), 1);
         }},
        {"processing instruction dropped", "<R><?app do?>x</R>",
         [&](AWN_XML_PARSER *d) {
             EXPECT_EQ(NodeGetNodeCount(ParserGetRoot(d)), 1);
             EXPECT_EQ(rootText(d), "x");
         }},
        {"unknown encoding byte for byte", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\x80</R>",
         [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), "\x80"); }},
        {"UTF-8 to ISO-8859-1", "<R a=\"\xC3\xA9\">\xC3\xA9\xE2\x82\xAC</R>",
         [&](AWN_XML_PARSER *d) {
             // C3 A9 becomes the single byte E9. The euro sign has no place in ISO-8859-1 and
             // becomes one question mark, not one for each of its three bytes.
             EXPECT_EQ(rootText(d), "\xE9?");
             EXPECT_STREQ(AttrGetValue(NodeGetAttrByIndex(ParserGetRoot(d), 0)), "\xE9");
         }},
        {"lines of a text joined", "<R><A>\n  x\n  y\n</A></R>",
         [](AWN_XML_PARSER *d) { EXPECT_STREQ(NodeGetDataByIndex(NodeGetChildByIndex(ParserGetRoot(d), 0), 0), "x  y"); }},
        {"a 300-character text", "<R>" + longText + "</R>",
         [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), longText); }},
        {"exactly 256 bytes", "<R>" + std::string(256 - 7, 'a') + "</R>",
         [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), std::string(249, 'a')); }},
        {"exactly 512 bytes", "<R>" + std::string(512 - 7, 'b') + "</R>",
         [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), std::string(505, 'b')); }},
        {"shorter than three bytes after a mark", "\xEF\xBB\xBF<R/>",
         [&](AWN_XML_PARSER *d) { EXPECT_EQ(rootText(d), "(none)"); }},
        {"no declaration: the first comment stays", "<!-- first --><R/>",
         [](AWN_XML_PARSER *d) {
             AWN_XML_NODE *pi = ParserGetPI(d);
             // A missing declaration is added in front, and the comment moves to index 1 instead
             // of being taken for the declaration.
             ASSERT_EQ(NodeGetCommentCount(pi), 2);
             EXPECT_STREQ(NodeGetCommentByIndex(pi, 0),
                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");
             EXPECT_STREQ(NodeGetCommentByIndex(pi, 1), "<!-- first -->");
         }},
        {"counts", "<R a=\"1\" b=\"2\"><A c=\"3\"/><B/></R>",
         [](AWN_XML_PARSER *d) {
             // R, A and B; attributes are counted over the whole tree, two on R and one on A.
             EXPECT_EQ(ParserGetElementCount(d), 3);
             EXPECT_EQ(ParserGetAttrCount(d), 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc = parsed(c.content);
        // The checks follow the root pointer without testing it. parsed() has already reported the
        // failure.
        if (!ParserGetRoot(doc.get()))
            continue;
        c.check(doc.get());
        EXPECT_TRUE(NodeCheckLists(ParserGetRoot(doc.get())));
        EXPECT_STREQ(ParserGetErrorString(doc.get()), "");
        written(doc.get());
    }
}

// A parsed tree is edited with every operation that replaces, grows, joins
// or deletes what the parser made; the sanitizers of the test build see any
// part freed twice or never.
TEST_F(XmlDoc, AParsedTreeCanBeEditedAndFreedPieceByPiece)
{
    Doc doc(ParserCreate());
    ASSERT_EQ(ParseString(doc.get(), "<R a=\"1\"><A x=\"1\">x</A><!-- c --><B b=\"2\">y</B><D>d</D></R>"), 0);
    AWN_XML_NODE *r = ParserGetRoot(doc.get());
    // Child indexes count elements only, so the comment between A and B is passed over.
    AWN_XML_NODE *a = NodeGetChildByIndex(r, 0);
    AWN_XML_NODE *b = NodeGetChildByIndex(r, 1);
    AWN_XML_NODE *d = NodeGetChildByIndex(r, 2);
    EXPECT_EQ(NodeSetName(a, "AA"), 0);
    EXPECT_EQ(NodeSetDataByIndex(a, "xx", 0), 0);
    EXPECT_EQ(AttrSetValue(NodeGetAttrByIndex(a, 0), "2"), 0);
    EXPECT_EQ(AttrSetName(NodeGetAttrByIndex(r, 0), "n"), 0);
    EXPECT_EQ(AttrSetValue(NodeGetAttrByIndex(r, 0), "11"), 0);
    ASSERT_NE(NodeAddAttr(r, "m", "3"), nullptr); // beyond the parsed list's room
    for (const char *name : {"E", "F", "G"})
        ASSERT_NE(NodeAddChildElement(r, name), nullptr);
    EXPECT_EQ(NodeInsertComment(r, "first", 0), 0);
    EXPECT_EQ(NodeAddData(b, "z"), 0); // joined to the parsed text
    EXPECT_EQ(NodeAddData(b, "!"), 0); // and again, to the joined one
    EXPECT_EQ(NodeDelAttrByIndex(b, 0), 0);
    // Comment 0 is the inserted one, so index 1 is the comment from the parsed text.
    EXPECT_EQ(NodeDelCommentByIndex(r, 1), 0);
    EXPECT_EQ(NodeDelDataByIndex(d, 0), 0);
    EXPECT_EQ(NodeAddData(d, " e "), 0);
    // The parsed d is gone; the new text loses its blanks and 1 reports the change.
    EXPECT_EQ(NodeTrimData(d, 0), 1);
    EXPECT_TRUE(NodeCheckLists(r));
    ParserSetIndent(doc.get(), 1);
    std::string text = written(doc.get());
    EXPECT_EQ(text.substr(text.find("<R")), "<R n=\"11\" m=\"3\">\n"
                                            " <!-- first -->\n"
                                            " <AA x=\"2\">xx</AA>\n"
                                            " <B>yz!</B>\n"
                                            " <D>e</D>\n"
                                            " <E></E>\n"
                                            " <F></F>\n"
                                            " <G></G>\n"
                                            "</R>\n");
    EXPECT_EQ(NodeDelChildByIndex(r, 0), 0); // the renamed element with its own texts
    EXPECT_EQ(NodeDelNodeByIndex(r, 0), 0);  // the added comment
    // Comment, AA, B, D, E, F and G were seven nodes; two deletes leave five.
    EXPECT_EQ(NodeGetNodeCount(r), 5);
    // A second parse into the same document after clearing it.
    EXPECT_EQ(ParserClearRoot(doc.get()), 0);
    ASSERT_EQ(ParseString(doc.get(), "<S>s</S>"), 0);
    EXPECT_STREQ(NodeGetDataByIndex(ParserGetRoot(doc.get()), 0), "s");
}

TEST_F(XmlDoc, IgnoreSpaceOff)
{
    Doc doc(ParserCreate());
    ParserSetIgnoreSpace(doc.get(), 0);
    ASSERT_EQ(ParseString(doc.get(), "<R>\n  <A> x </A>\n</R>"), 0);
    AWN_XML_NODE *r = ParserGetRoot(doc.get());
    // The line breaks with blanks before and after A now count as texts: text, A, text.
    EXPECT_EQ(NodeGetNodeCount(r), 3);
    EXPECT_STREQ(NodeGetDataByIndex(NodeGetChildByIndex(r, 0), 0), " x ");
}

TEST_F(XmlDoc, ParseStringKeepsTheDeclaration)
{
    Doc doc(ParserCreate());
    ASSERT_EQ(ParseString(doc.get(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R>\xC3\xA9</R>"), 0);
    EXPECT_STREQ(NodeGetCommentByIndex(ParserGetPI(doc.get()), 0), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_STREQ(ParserGetEncoding(doc.get()), "UTF-8");
    Doc bare(ParserCreate());
    ASSERT_EQ(ParseString(bare.get(), "<R/>"), 0);
    // ParseString adds no declaration, so there is no encoding to report until ParserSetEncoding
    // makes a declaration as the first prolog item.
    EXPECT_STREQ(ParserGetEncoding(bare.get()), "");
    EXPECT_EQ(ParserSetEncoding(bare.get(), "UTF-8"), 0);
    EXPECT_STREQ(NodeGetCommentByIndex(ParserGetPI(bare.get()), 0),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
}

TEST_F(XmlDoc, EncodingNamesThatDoNotFitAreRefused)
{
    Doc doc(ParserCreate());
    ParserCreateRoot(doc.get(), "R", M_GENERIC);
    const std::string fits(204, 'a');
    // One character over the limit of 204, a name whose quote would end the encoding value early,
    // and an empty name.
    for (const std::string &bad : {std::string(205, 'a'), std::string("UTF-8\" x=\""), std::string("")}) {
        EXPECT_EQ(ParserSetEncoding(doc.get(), bad.c_str()), -1);
        EXPECT_EQ(ParserGetLastError(doc.get()), -1);
        // A refused name leaves the old encoding in place.
        EXPECT_STREQ(ParserGetEncoding(doc.get()), "ISO-8859-1");
    }
    EXPECT_EQ(ParserSetEncoding(doc.get(), fits.c_str()), 0);
    EXPECT_EQ(ParserGetEncoding(doc.get()), fits);
    // Null, unlike the empty name, is no error and goes back to the default.
    EXPECT_EQ(ParserSetEncoding(doc.get(), nullptr), 0);
    EXPECT_STREQ(ParserGetEncoding(doc.get()), "ISO-8859-1");
}

TEST_F(XmlDoc, MissingFile)
{
    Doc doc(ParserCreate());
    // A long name: the message holds it whole.
    const std::string path = file(std::string(250, 'n') + ".xml");
    // 250 + 4 = 254 characters stay under the 255 that Linux allows for a file name, so the file
    // is missing, not misnamed.
    EXPECT_EQ(Parse(doc.get(), path.c_str(), M_AUTO), -16);
    EXPECT_EQ(ParserGetLastError(doc.get()), -16);
    EXPECT_EQ(ParserGetErrorString(doc.get()), "can't access file " + path);
    EXPECT_EQ(ParserGetRoot(doc.get()), nullptr);
    EXPECT_EQ(ParserClearRoot(doc.get()), -1);

    // A name that opens but cannot be read is no parse error either.
    EXPECT_EQ(Parse(doc.get(), root.path().c_str(), M_AUTO), -16);
    // The path is a directory: it opens for reading, but the first read fails.
    EXPECT_EQ(ParserGetErrorString(doc.get()), "can't access file " + root.path());
    EXPECT_EQ(ParserGetRoot(doc.get()), nullptr);
}

TEST_F(XmlDoc, ParseErrorsAndTheirHandling)
{
    const std::string content = "<R>\n  <A>\n</R>";
    // Expat counts lines from 1 and columns from 0: in the third line, column 2 is the R after the
    // slash.
    const std::string message = "Error in file " + file("in.xml") + ":\nmismatched tag at line 3, column 2\n";
    struct Case
    {
        // 0 keeps the partial tree silently, 1 prints and keeps, 2 prints and clears, 3 clears
        // silently. The result and the error string are the same in all four.
        int handling;
        bool printed, cleared;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handling);
        Doc doc(ParserCreate());
        ParserSetErrorHandling(doc.get(), c.handling);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Parse(doc.get(), write("in.xml", content).c_str(), M_GENERIC), -44);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ParserGetErrorString(doc.get()), message);
        // The headline goes to stderr only; the stored string starts with the message.
        EXPECT_EQ(printed, c.printed ? "AWNXML - Parser Error\n" + message : "");
        EXPECT_EQ(ParserGetRoot(doc.get()) == nullptr, c.cleared);
        if (!c.cleared) {
            EXPECT_TRUE(NodeCheckLists(ParserGetRoot(doc.get())));
        }
    }

    Doc doc(ParserCreate());
    ParserSetErrorHandling(doc.get(), 3);
    EXPECT_EQ(ParseString(doc.get(), "<R>"), -44);
    // A string has no file name to report. Column 3 is the end of the three characters read.
    EXPECT_STREQ(ParserGetErrorString(doc.get()), "Error no element found at line 1, column 3\n");

    // A kept partial tree holds the text read before the error.
    Doc partial(ParserCreate());
    ParserSetErrorHandling(partial.get(), 0);
    EXPECT_EQ(ParseString(partial.get(), "<R>ab<A/>cd</X>"), -44);
    ASSERT_NE(ParserGetRoot(partial.get()), nullptr);
    // ab, A and cd: the text still being collected when the wrong end tag comes must be stored
    // too.
    EXPECT_EQ(NodeGetNodeCount(ParserGetRoot(partial.get())), 3);
    EXPECT_STREQ(NodeGetDataByIndex(ParserGetRoot(partial.get()), 1), "cd");
}

TEST_F(XmlDoc, AFailedParseBeforeTheRootLeavesNothingBehind)
{
    Doc doc(ParserCreate());
    // With 0 a failed run clears nothing, so the next run itself has to replace what is left.
    ParserSetErrorHandling(doc.get(), 0);
    // The prolog holder of each failed run is replaced by the next one.
    EXPECT_EQ(ParseString(doc.get(), "<!-- a --><"), -44);
    EXPECT_EQ(ParseString(doc.get(), "<!-- b --><"), -44);
    EXPECT_EQ(ParseString(doc.get(), "<!-- c --><R/>"), 0);
    // Only c is left. ParseString adds no declaration, so the count is 1 and not 2.
    EXPECT_EQ(NodeGetCommentCount(ParserGetPI(doc.get())), 1);
}

TEST_F(XmlDoc, NestingDepthIsBounded)
{
    // 256 nested elements are the deepest accepted; 257 must fail with a parse error.
    for (int depth : {256, 257}) {
        SCOPED_TRACE(depth);
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        Doc doc(ParserCreate());
        ParserSetErrorHandling(doc.get(), 3);
        int result = ParseString(doc.get(), text.c_str());
        EXPECT_EQ(result, depth <= 256 ? 0 : -44);
        if (result != 0) {
            // rfind with position 0 matches at the start only, which leaves the column open.
            EXPECT_EQ(std::string(ParserGetErrorString(doc.get())).rfind("Error elements nested too deeply at line 1", 0),
                      0u);
        }
    }
}

TEST_F(XmlDoc, WritingToAFullDeviceFails)
{
    Doc doc(ParserCreate());
    AWN_XML_NODE *r = ParserCreateRoot(doc.get(), "R", M_GENERIC);
    NodeAddData(r, "x");
    // /dev/full opens normally, but each write fails for lack of space, so the error can appear as
    // late as the flush.
    EXPECT_EQ(ParserSave(doc.get(), "/dev/full"), -21);
    EXPECT_EQ(ParserGetLastError(doc.get()), -21);
    EXPECT_EQ(NodeSave(r, "/dev/full"), -21);
    EXPECT_EQ(ParserSave(doc.get(), file("no/such/dir.xml").c_str()), -21);
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // The few bytes fit into the FILE buffer, so this result needs a flush inside NodeFWrite. The
    // caller keeps the stream and closes it.
    EXPECT_EQ(NodeFWrite(r, full), -21);
    std::fclose(full);
}

TEST_F(XmlDoc, ClearAndRefill)
{
    Doc doc(ParserCreate());
    ParserCreateRoot(doc.get(), "R", M_GENERIC);
    ParserToString(doc.get(), nullptr);
    EXPECT_EQ(ParserClearRoot(doc.get()), 0);
    EXPECT_EQ(ParserGetRoot(doc.get()), nullptr);
    EXPECT_EQ(ParserGetPI(doc.get()), nullptr);
    // A second clear finds nothing and says so with -1, but the document can still be used again.
    EXPECT_EQ(ParserClearRoot(doc.get()), -1);
    ASSERT_EQ(ParseString(doc.get(), "<S/>"), 0);
    EXPECT_STREQ(NodeGetName(ParserGetRoot(doc.get())), "S");
    // 2 * 10 + 1, the version 2.1 of the creation comment.
    EXPECT_EQ(AwnxGetMajorVersion() * 10 + AwnxGetMinorVersion(), 21);
}

TEST(XmlLatin1, ConversionStaysInsideItsPiece)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    // Up to U+00FF a character becomes one byte: C3 A9 gives (3 << 6) + 0x29 = 0xE9. Above that,
    // or when cut short, it becomes one question mark whatever its length in bytes.
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xE9"},
        {"\xC2\x80", "\x80"},
        {"\xC4\x80", "?"},         // U+0100
        {"\xE2\x82\xAC!", "?!"},   // U+20AC
        {"\xF0\x9F\x98\x80", "?"}, // U+1F600
        {"x\xC3", "x?"},           // cut at the piece's end
        {"\xE2\x82", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // An exact-size heap copy: a read past the piece shows under ASan.
        std::unique_ptr<char[]> piece(new char[c.in.size()]);
        std::memcpy(piece.get(), c.in.data(), c.in.size());
        // The longest input has 4 bytes and the output is not longer, so 16 leaves room for the
        // final null byte.
        char out[16];
        int n = Utf8ToLatin1(out, piece.get(), static_cast<int>(c.in.size()));
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.out);
        EXPECT_EQ(out[n], '\0');
    }
}

} // namespace
