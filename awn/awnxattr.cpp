#include "awnxattr.h"

#include "awnassert.h"

#include <cstdlib>
#include <cstring>

namespace {

// Replaces `*slot` by a copy of `text`; false (slot unchanged) without memory.
bool replaceText(char **slot, const char *text)
{
    char *copy = strdup(text);
    if (!copy)
        return false;
    std::free(*slot);
    *slot = copy;
    return true;
}

} // namespace

AWN_XML_ATTR *CreateAttr(const char *Name, const char *Value)
{
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", nullptr);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", nullptr);
    AWN_XML_ATTR *attr = static_cast<AWN_XML_ATTR *>(std::calloc(1, sizeof(AWN_XML_ATTR)));
    if (!attr)
        return nullptr;
    attr->Name = strdup(Name);
    attr->Value = strdup(Value);
    if (!attr->Name || !attr->Value) {
        AttrDelete(attr);
        return nullptr;
    }
    return attr;
}

void AttrDelete(const AWN_XML_ATTR *Attr)
{
    AWN_ASSERT_VOID(Attr != nullptr, "Attr != __null");
    std::free(Attr->Name);
    std::free(Attr->Value);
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
    return replaceText(&Attr->Name, Name) ? 0 : -33;
}

int AttrSetValue(AWN_XML_ATTR *Attr, const char *Value)
{
    AWN_ASSERT_RET(Attr != nullptr, "Attr != __null", -1);
    AWN_ASSERT_RET(Value != nullptr, "Value != __null", -1);
    return replaceText(&Attr->Value, Value) ? 0 : -33;
}
