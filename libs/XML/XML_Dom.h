// Handles of the DOM through which documents are written. What the DOM refuses raises DomException_t.
#pragma once

#include <string>

#include "GLO_Encoding.h"
#include "GLO_NonCopyable.h"
#include "XML_Lib.h"
#include "XML_String.h"

namespace xml {

class Node_t;

// Copies refer to the same element, which its document owns.
class DomElement_t {
public:
    explicit DomElement_t(xerces::DOMElement* element) : mElement(element) { glo::Assert(element != nullptr); }

    xerces::DOMElement* Get() const { return mElement; }
    xerces::DOMDocument* GetOwnerDocument() const;

    OptXercesString_t Namespace() const;
    OptXercesString_t Prefix() const;
    XercesString_t NodeName() const;

    void AppendChild(DomElement_t const& child);
    void AppendChild(xerces::DOMNode* child);

    void SetAttribute(XercesString_t const& name, XercesString_t const& value);
    void SetAttributeNode(xerces::DOMAttr* attribute);
    void AddAttribute(std::wstring const& name, std::wstring const& value);  // If it is there, it must be equal.
    bool HasAttributeWithName(std::wstring const& name) const;
    std::wstring GetAttributeWithName(std::wstring const& name) const;  // It must be there.

    template <class T>
    void UserData(std::wstring const& key, T* data) {
        SetUserData(key, data);
    }
    template <class T>
    T& UserData(std::wstring const& key) const {
        return *static_cast<T*>(GetUserData(key));
    }

private:
    void SetUserData(std::wstring const& key, void* data);
    void* GetUserData(std::wstring const& key) const;

    xerces::DOMElement* mElement;
};

// Owns the document only if it made it.
class DomDocument_t : glo::NonCopyable_t {
public:
    DomDocument_t() = default;
    explicit DomDocument_t(xerces::DOMDocument& document) : mDocument(&document) {}
    explicit DomDocument_t(DomElement_t const& element) : mDocument(element.GetOwnerDocument()) {}
    DomDocument_t(OptXercesString_t const& uri, OptXercesString_t const& prefix, XercesView_t rootName);
    ~DomDocument_t();

    bool IsInitialized() const { return mDocument != nullptr; }
    xerces::DOMDocument& Get() const;
    DomElement_t RootElement() const;

    xerces::DOMNode* CreateTextNode(XercesString_t const& text);
    xerces::DOMAttr* CreateAttribute(XercesString_t const& name);
    DomElement_t CreateElement(OptXercesString_t const& prefix, XercesView_t name);
    DomElement_t CreateElementNS(OptXercesString_t const& uri, OptXercesString_t const& prefix, XercesView_t name);

    // Deep copies of an element that was read. ReplaceRoot() makes a document if there is none.
    DomElement_t ImportNode(Node_t const* node);
    void ReplaceRoot(Node_t const* node);

    void Release();
    void Reset(xerces::DOMDocument& document);

    // What the document declared when it was read. Writing does not heed it.
    glo::Optional_t<glo::Encoding_t> Encoding() const;
    void EncodingName(XercesString_t const& name);

private:
    void Create(OptXercesString_t const& uri, XercesString_t const& qualifiedName);

    [[no_unique_address]] Lib_t mLib;
    bool mIsOwned = false;
    xerces::DOMDocument* mDocument = nullptr;
};

// For the name in an XML declaration, which must match one that we know exactly. Latin-1 is taken as code page 1252.
glo::Optional_t<glo::Encoding_t> DeclaredEncoding(XercesView_t name);

// Each appends a member to an element. A child gets the namespace and the prefix of its parent.
DomElement_t AttachElement(DomElement_t& parent, std::wstring const& name);
DomElement_t AttachTextElement(DomElement_t& parent, std::wstring const& name, XercesString_t const& text);
void AttachAttribute(DomElement_t& element, std::wstring const& name, XercesString_t const& value);

}  // namespace xml
