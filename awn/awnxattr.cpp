#include "awnxattr.h"

#include "awnassert.h"
#include "awnxalloc.h"

#include <cstdlib>
#include <cstring>

AWN_XML_ATTR *CreateAttr(const char *Name, const char *Value)
{
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", nullptr);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", nullptr);
    size_t name = std::strlen(Name) + 1;
    size_t value = std::strlen(Value) + 1;
    AWN_XML_ATTR *attr = static_cast<AWN_XML_ATTR *>(std::malloc(sizeof(AWN_XML_ATTR) + name + value));
    if (!attr)
        return nullptr;
    attr->Name = reinterpret_cast<char *>(attr + 1);
    attr->Value = attr->Name + name;
    std::memcpy(attr->Name, Name, name);
    std::memcpy(attr->Value, Value, value);
    return attr;
}

void AttrDelete(const AWN_XML_ATTR *Attr)
{
    AWN_ASSERT_VOID(Attr != nullptr, "Attr != __null");
    AwnxFreeText(Attr, Attr->Name);
    AwnxFreeText(Attr, Attr->Value);
    std::free(const_cast<AWN_XML_ATTR *>(Attr));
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
    return AwnxReplaceText(Attr, &Attr->Name, Name) ? 0 : -33;
}

int AttrSetValue(AWN_XML_ATTR *Attr, const char *Value)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", -1);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", -1);
    return AwnxReplaceText(Attr, &Attr->Value, Value) ? 0 : -33;
}
