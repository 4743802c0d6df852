/*
 * Creates, reads, changes and frees XML attributes whose struct, name and value start out in one
 * allocation, from an arena or from the heap. Replacing a text goes through AwnxReplaceText with
 * that text's ownership flag, and AttrDelete passes the same flags when it releases the texts,
 * before it gives up the record that holds their pointers.
 */
#include "awnxattr.h"

#include "awnassert.h"
#include "awnxalloc.h"
#include "awnxnode_p.h"

#include <cstdlib>
#include <cstring>

AWN_XML_ATTR *CreateAttr(const char *Name, const char *Value)
{
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", nullptr);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", nullptr);
    return AwnxNewAttr(nullptr, Name, std::strlen(Name), Value, std::strlen(Value));
}

AWN_XML_ATTR *AwnxNewAttr(AwnxArena *arena, const char *name, size_t nameLength, const char *value,
                          size_t valueLength)
{
    // The 2 is for both terminators: name "id" and value "17" take 6 bytes behind the struct, with
    // Value 3 bytes after Name.
    AWN_XML_ATTR *attr = static_cast<AWN_XML_ATTR *>(AwnxNewRecord(arena, sizeof(AWN_XML_ATTR) + nameLength + valueLength + 2));
    if (!attr)
        return nullptr;
    attr->Name = reinterpret_cast<char *>(attr + 1);
    attr->Value = attr->Name + nameLength + 1;
    // Copied by length, so the sources need no terminator of their own.
    std::memcpy(attr->Name, name, nameLength);
    attr->Name[nameLength] = '\0';
    std::memcpy(attr->Value, value, valueLength);
    attr->Value[valueLength] = '\0';
    return attr;
}

void AttrDelete(const AWN_XML_ATTR *Attr)
{
    AWN_ASSERT_VOID(Attr != nullptr, "Attr != __null");
    AwnxFreeText(Attr, kAwnxOwnName, Attr->Name);
    AwnxFreeText(Attr, kAwnxOwnText, Attr->Value);
    AwnxFreeRecord(Attr);
}

const char *AttrGetName(const AWN_XML_ATTR *Attr)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", "");
    AWN_ASSERT_RET(Attr->Name, "Attr->Name", "");
    return Attr->Name;
}

const char *AttrGetValue(const AWN_XML_ATTR *Attr)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", "");
    AWN_ASSERT_RET(Attr->Value, "Attr->Value", "");
    return Attr->Value;
}

int AttrSetName(AWN_XML_ATTR *Attr, const char *Name)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", -1);
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", -1);
    return AwnxReplaceText(Attr, kAwnxOwnName, &Attr->Name, Name) ? 0 : -33;
}

int AttrSetValue(AWN_XML_ATTR *Attr, const char *Value)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", -1);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", -1);
    return AwnxReplaceText(Attr, kAwnxOwnText, &Attr->Value, Value) ? 0 : -33;
}
