#pragma once
// XML documents of the workshop-network library: a document record owns one
// tree of awnxnode.h (its root element and its prolog holder), is filled by
// ParserCreateRoot or by parsing a file or text through expat, and is written
// to a file, descriptor, stream or text.
//
// The document operations set the module's last error (ParserGetLastError):
// -1 parameter not valid, -16 read error in file, -21 can't write data to
// file, -33 no more memory available, -44 parse error. One thread at a time:
// the last error, the error text and the writer state are module-wide.

#include <cstdio>

#include "awnxnode.h"

// What the prolog says: M_GENERIC standalone="yes"; M_AUTO and M_AWN_RESULT
// standalone="no" with the result-file DOCTYPE line in a new document.
typedef int AWN_MODE;
enum { M_AUTO = 0, M_GENERIC = 1, M_AWN_RESULT = 2 };

// What a failed parse does after storing its message: 0 nothing more, 1 print
// it to standard error, 3 clear the document, any other value (2, the
// default) print and clear.
typedef int AWN_ERROR_HANDLING;

typedef struct AWN_XML_PARSER
{
    AWN_XML_NODE *pRoot;    // root element (owned)
    AWN_XML_NODE *pCurrent; // while parsing: the innermost open element
    AWN_XML_NODE *pPI;      // prolog holder (owned): its comments precede the root
    int IgnoreSpace;        // drop white-space-only text, trim each first text
    int RootPending;        // 1 until the parser made the root element
    int InMarkup;           // collecting a "<!" item that has not shown its ">"
    char *pStr;             // collection buffer of markup items
    int Indent;             // spaces per level when writing; < 0: no line feeds
    AWN_MODE Mode;
    int ElementCount;       // start tags seen by the parser
    int AttrCount;          // attributes seen by the parser
    AWN_ERROR_HANDLING ErrorHandling;
    int StrLength;          // length of String
    char *String;           // the text of the last ParserToString (owned)
    char *Encoding;         // name given to ParserSetEncoding (owned)
} AWN_XML_PARSER;

// A new empty document; null (-33) without memory.
AWN_XML_PARSER *ParserCreate(void);
// Frees the document with its tree, and the module's error text. 0.
int ParserDelete(AWN_XML_PARSER *Parser);
// Empties a document that has a root, so it can be filled again: 0; -1
// without a root.
int ParserClearRoot(AWN_XML_PARSER *Parser);
// Gives an empty document its prolog for `Mode` (declaration, DOCTYPE line
// unless M_GENERIC, creation comment) and the root element `Name`.
AWN_XML_NODE *ParserCreateRoot(AWN_XML_PARSER *Parser, const char *Name, AWN_MODE Mode);

// Declares `Encoding` (at most 204 characters of an encoding name; -1 and
// nothing changed otherwise) in the prolog's declaration; null declares
// ISO-8859-1 again. The writer never converts characters.
int ParserSetEncoding(AWN_XML_PARSER *Parser, const char *Encoding);
// The name given to ParserSetEncoding, else the declared one, upper-case
// (valid until the next call); "" when there is none.
const char *ParserGetEncoding(AWN_XML_PARSER *Parser);

AWN_XML_NODE *ParserGetRoot(AWN_XML_PARSER *Parser);
AWN_XML_NODE *ParserGetPI(AWN_XML_PARSER *Parser);
int ParserGetIndent(AWN_XML_PARSER *Parser);
int ParserGetIgnoreSpace(AWN_XML_PARSER *Parser);
int ParserGetElementCount(AWN_XML_PARSER *Parser);
int ParserGetAttrCount(AWN_XML_PARSER *Parser);
int ParserSetIndent(AWN_XML_PARSER *Parser, int Indent);
int ParserSetIgnoreSpace(AWN_XML_PARSER *Parser, int IgnoreSpace);
int ParserSetErrorHandling(AWN_XML_PARSER *Parser, AWN_ERROR_HANDLING ErrorHandling);
int ParserGetLastError(AWN_XML_PARSER *Parser);
// The message of the last failure; "" after a success; null when none was
// ever stored.
const char *ParserGetErrorString(AWN_XML_PARSER *Parser);

// Reads the file into an empty document; its declaration then says
// ISO-8859-1, as the tree holds single-byte text. -16 when the file cannot be
// read, -44 for malformed input or elements nested deeper than 256.
int Parse(AWN_XML_PARSER *Parser, const char *Filename, AWN_MODE Mode);
// Parses a whole text into an empty document (mode M_GENERIC), keeping its
// declaration.
int ParseString(AWN_XML_PARSER *Parser, const char *XmlData);

// Writes prolog and root (refreshing the creation comment): the writer's
// result, -21 when the stream reports an error.
int ParserFWrite(AWN_XML_PARSER *Parser, FILE *fp);
// Writes the document to a new file: 0, or -21 when it cannot be opened,
// written completely or closed.
int ParserSave(AWN_XML_PARSER *Parser, const char *Filename);
// Writes the document to the descriptor `fd` and closes it.
int ParserWrite(AWN_XML_PARSER *Parser, int fd);
// Writes the document to standard output.
int ParserDump(AWN_XML_PARSER *Parser);
// The document as one text, owned by the document until the next call,
// ParserClearRoot or ParserDelete; its length in `*Length` when given. ""
// (length 0) without memory.
char *ParserToString(AWN_XML_PARSER *Parser, int *Length);

// Converts the UTF-8 text `source` (at most `limit` bytes, up to a 0 byte)
// into ISO-8859-1 in `destination`, which needs room for `limit` + 1 bytes.
// Characters beyond U+00FF become '?'. Returns the bytes written.
int Utf8ToLatin1(char *destination, const char *source, int limit);

// The version of the XML component, 2.1.
int AwnxGetMajorVersion(void);
int AwnxGetMinorVersion(void);
