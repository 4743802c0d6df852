#pragma once
// Attribute records of the XML document model. An attribute owns copies of
// its name and value; the node that holds it in its attribute list owns it.

typedef struct AWN_XML_ATTR
{
    char *Name;
    char *Value;
} AWN_XML_ATTR;

// A new attribute with copies of `Name` and `Value`; NULL without memory.
AWN_XML_ATTR *CreateAttr(const char *Name, const char *Value);

// Frees the attribute and its texts.
void AttrDelete(const AWN_XML_ATTR *Attr);

// The attribute's name / value; "" when it has none.
const char *AttrGetName(const AWN_XML_ATTR *Attr);
const char *AttrGetValue(const AWN_XML_ATTR *Attr);

// Replace the name / value by a copy of the text: 0, -1 for a missing text,
// -33 without memory (the old text then stays).
int AttrSetName(AWN_XML_ATTR *Attr, const char *Name);
int AttrSetValue(AWN_XML_ATTR *Attr, const char *Value);
