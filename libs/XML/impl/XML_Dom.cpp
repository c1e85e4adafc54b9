/*
 * Wraps the Xerces DOM for building and changing trees. DomElement_t points to an element that
 * belongs to its document, while DomDocument_t either owns a document or merely refers to one, and
 * mIsOwned tells which. Calls that create, change or release nodes run inside Guarded; the plain
 * getters do not. The Attach functions add elements, text and attributes to a tree under
 * construction, and ImportNode() copies a parsed Node_t with its whole subtree into one.
 */
#include "XML_Dom.h"

#include <utility>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>

#include "XML_Errors.h"
#include "XML_Node.h"
#include "XML_SchemaLocations.h"

namespace xml {
namespace {

constexpr glo::Encoding_t cAscii = win::AsciiEncoding();
constexpr glo::Encoding_t cUtf8 = win::Utf8Encoding();
constexpr glo::Encoding_t cWestern = 1252;
constexpr glo::Encoding_t cUtf16Le = 1200;
constexpr glo::Encoding_t cUtf16Be = 1201;
constexpr glo::Encoding_t cUtf32Le = 12000;
constexpr glo::Encoding_t cUtf32Be = 12001;

// Names are compared exactly by DeclaredEncoding(), so one in lower case is not found. Nor is a
// plain UTF-16, which does not tell the byte order.
constexpr std::pair<XercesView_t, glo::Encoding_t> cEncodings[] = {
    {u"US-ASCII", cAscii},
    {u"USASCII", cAscii},
    {u"ASCII", cAscii},
    {u"US_ASCII", cAscii},
    {u"UTF8", cUtf8},
    {u"UTF-8", cUtf8},
    {u"ISO8859-1", cWestern},
    {u"ISO-8859-1", cWestern},
    {u"ISO_8859-1", cWestern},
    {u"IBM-819", cWestern},
    {u"IBM819", cWestern},
    {u"LATIN1", cWestern},
    {u"LATIN-1", cWestern},
    {u"LATIN_1", cWestern},
    {u"CP819", cWestern},
    {u"CSISOLATIN1", cWestern},
    {u"ISO-IR-100", cWestern},
    {u"L1", cWestern},
    {u"UTF-16 (LE)", cUtf16Le},
    {u"UTF-16LE", cUtf16Le},
    {u"UCS-4 (LE)", cUtf32Le},
    {u"UCS-4LE", cUtf32Le},
    {u"UTF-16 (BE)", cUtf16Be},
    {u"UTF-16BE", cUtf16Be},
    {u"UCS-4 (BE)", cUtf32Be},
    {u"UCS-4BE", cUtf32Be},
    {u"IBM1200", cUtf16Le},
    {u"IBM-1200", cUtf16Le},
    {u"WINDOWS-1252", cWestern},
};

// The pointer leads into the text given, so a temporary argument must last until the call that
// uses the pointer has returned. Null tells the DOM that there is no namespace.
char16_t const* OrNull(OptXercesString_t const& text) {
    return text.IsKnown() ? text.Value().c_str() : nullptr;
}

}  // namespace

xerces::DOMDocument* DomElement_t::GetOwnerDocument() const {
    return mElement->getOwnerDocument();
}

OptXercesString_t DomElement_t::Namespace() const {
    return mElement->getNamespaceURI();
}

OptXercesString_t DomElement_t::Prefix() const {
    return mElement->getPrefix();
}

XercesString_t DomElement_t::NodeName() const {
    return mElement->getNodeName();
}

void DomElement_t::AppendChild(DomElement_t const& child) {
    AppendChild(child.Get());
}

void DomElement_t::AppendChild(xerces::DOMNode* child) {
    Guarded([&] { mElement->appendChild(child); });
}

void DomElement_t::SetAttribute(XercesString_t const& name, XercesString_t const& value) {
    Guarded([&] { mElement->setAttribute(name.c_str(), value.c_str()); });
}

void DomElement_t::SetAttributeNode(xerces::DOMAttr* attribute) {
    Guarded([&] { mElement->setAttributeNode(attribute); });
}

void DomElement_t::AddAttribute(std::wstring const& name, std::wstring const& value) {
    // An attribute that is already there is left as it is, and the caller must have meant the same
    // value.
    if (HasAttributeWithName(name)) return glo::Assert(GetAttributeWithName(name) == value);
    SetAttribute(WideToXerces(name), WideToXerces(value));
}

bool DomElement_t::HasAttributeWithName(std::wstring const& name) const {
    return mElement->hasAttribute(WideToXerces(name).c_str());
}

std::wstring DomElement_t::GetAttributeWithName(std::wstring const& name) const {
    glo::Assert(HasAttributeWithName(name));
    return XercesToWide(mElement->getAttribute(WideToXerces(name).c_str()));
}

void DomElement_t::SetUserData(std::wstring const& key, void* data) {
    // No handler is passed, so the DOM just stores the pointer. The caller still owns the object
    // and must keep it alive for as long as it may be looked up.
    Guarded([&] { mElement->setUserData(WideToXerces(key).c_str(), data, nullptr); });
}

void* DomElement_t::GetUserData(std::wstring const& key) const {
    void* const data = mElement->getUserData(WideToXerces(key).c_str());
    glo::Assert(data != nullptr);
    return data;
}

DomDocument_t::DomDocument_t(OptXercesString_t const& uri, OptXercesString_t const& prefix, XercesView_t rootName) {
    Create(uri, QualifiedName(prefix, rootName));
}

DomDocument_t::~DomDocument_t() {
    try {
        // A destructor is noexcept by default, so an exception that left it would end the program.
        Release();
    } catch (Exception_t const&) {  // It has been logged, and there is nobody to tell.
    }
}

void DomDocument_t::Create(OptXercesString_t const& uri, XercesString_t const& qualifiedName) {
    // mIsOwned is set after Guarded has returned, so a failed creation leaves nothing to release.
    // A document held before is not released here, so there must be none.
    mDocument = Guarded([&] {
        return xerces::DOMImplementation::getImplementation()->createDocument(OrNull(uri), qualifiedName.c_str(),
                                                                              nullptr);
    });
    mIsOwned = true;
}

xerces::DOMDocument& DomDocument_t::Get() const {
    glo::Assert(IsInitialized());
    return *mDocument;
}

DomElement_t DomDocument_t::RootElement() const {
    return DomElement_t(Get().getDocumentElement());
}

xerces::DOMNode* DomDocument_t::CreateTextNode(XercesString_t const& text) {
    return Guarded([&] { return Get().createTextNode(text.c_str()); });
}

xerces::DOMAttr* DomDocument_t::CreateAttribute(XercesString_t const& name) {
    return Guarded([&] { return Get().createAttribute(name.c_str()); });
}

DomElement_t DomDocument_t::CreateElement(OptXercesString_t const& prefix, XercesView_t name) {
    return DomElement_t(Guarded([&] { return Get().createElement(QualifiedName(prefix, name).c_str()); }));
}

DomElement_t DomDocument_t::CreateElementNS(OptXercesString_t const& uri, OptXercesString_t const& prefix,
                                            XercesView_t name) {
    // In createElementNS() the DOM refuses a prefix that comes without a namespace, whereas
    // createElement() takes the qualified name as it is.
    if (!uri.IsKnown()) return CreateElement(prefix, name);
    return DomElement_t(
        Guarded([&] { return Get().createElementNS(OrNull(uri), QualifiedName(prefix, name).c_str()); }));
}

DomElement_t DomDocument_t::ImportNode(Node_t const* node) {
    glo::Assert(node != nullptr);
    DomElement_t element = CreateElementNS(OptXercesString_t::UnlessEmpty(node->Namespace()), {}, node->NodeName());
    for (Node_t const& attribute : node->Attributes()) {
        Guarded([&] {
            element.Get()->setAttributeNS(OrNull(OptXercesString_t::UnlessEmpty(attribute.Namespace())),
                                          XercesString_t(attribute.NodeName()).c_str(),
                                          XercesString_t(attribute.Text()).c_str());
        });
    }

    auto const children = node->Children();
    std::size_t next = 0;
    // A piece of text comes with the number of children that stand before it. For text a, child b
    // and text c, the pieces are a with 0 and c with 1, so a goes in, then b, then c. Children
    // behind the last piece are added after this loop.
    for (auto const& [text, childrenBefore] : node->TextPieces()) {
        while (next < childrenBefore) element.AppendChild(ImportNode(&children[next++]));
        element.AppendChild(CreateTextNode(XercesString_t(text)));
    }
    while (next < children.size()) element.AppendChild(ImportNode(&children[next++]));
    return element;
}

void DomDocument_t::ReplaceRoot(Node_t const* node) {
    glo::Assert(node != nullptr);
    // The new document starts with an empty root of the same name, which is replaced below like an
    // old one.
    if (!IsInitialized()) Create(OptXercesString_t::UnlessEmpty(node->Namespace()), XercesString_t(node->NodeName()));
    DomElement_t const root = ImportNode(node);
    // A document has just one root element, so the new one takes the old one's place instead of
    // being appended. The old root is then outside the tree and is released separately.
    Guarded([&] { Get().replaceChild(root.Get(), RootElement().Get())->release(); });
}

void DomDocument_t::Release() {
    // Both members are cleared before the release, so if it throws, the destructor does not try
    // again. A document that is not owned is simply forgotten.
    xerces::DOMDocument* const document = std::exchange(mDocument, nullptr);
    if (std::exchange(mIsOwned, false)) Guarded([&] { document->release(); });
}

void DomDocument_t::Reset(xerces::DOMDocument& document) {
    Release();
    mDocument = &document;
}

glo::Optional_t<glo::Encoding_t> DomDocument_t::Encoding() const {
    return DeclaredEncoding(OptXercesString_t(Get().getXmlEncoding()).OrEmpty());
}

void DomDocument_t::EncodingName(XercesString_t const& name) {
    // The DOMDocument interface can read the encoding but not set it, hence the cast to the class
    // that implements it in Xerces.
    static_cast<xerces::DOMDocumentImpl&>(Get()).setXmlEncoding(name.c_str());
}

glo::Optional_t<glo::Encoding_t> DeclaredEncoding(XercesView_t name) {
    for (auto const& [known, encoding] : cEncodings) {
        if (known == name) return encoding;
    }
    return {};
}

// The child gets the namespace and prefix of its parent. It has to be created by the parent's own
// document, as the DOM refuses to append a node of another one.
DomElement_t AttachElement(DomElement_t& parent, std::wstring const& name) {
    DomElement_t element =
        DomDocument_t(parent).CreateElementNS(parent.Namespace(), parent.Prefix(), WideToXerces(name));
    parent.AppendChild(element);
    return element;
}

DomElement_t AttachTextElement(DomElement_t& parent, std::wstring const& name, XercesString_t const& text) {
    DomElement_t element = AttachElement(parent, name);
    element.AppendChild(DomDocument_t(parent).CreateTextNode(text));
    return element;
}

void AttachAttribute(DomElement_t& element, std::wstring const& name, XercesString_t const& value) {
    element.SetAttribute(WideToXerces(name), value);
    // The prefix xsi needs a declaration that is in scope, and one on the root covers the whole
    // tree.
    if (name.starts_with(L"xsi:")) DeclareSchemaInstance(DomDocument_t(element).RootElement());
}

}  // namespace xml
