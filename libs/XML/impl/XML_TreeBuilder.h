#pragma once

#include <cstddef>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>

#include "XML_Errors.h"
#include "XML_Node.h"

namespace xml {

// Fills nodes from the parser's events. The depth of the root is 1.
class TreeBuilder_t final : public xerces::DefaultHandler {
public:
    // Binding recurses as deep as the document is, so a document must not choose how deep that is.
    static constexpr std::size_t mcDeepest = 256;
    // A few entities, each used a few times, could otherwise expand to gigabytes.
    static constexpr std::size_t mcMostEntityText = 1024 * 1024;
    // The nodes of small documents stay for the next one; these bound what they may hold.
    static constexpr std::size_t mcMostKeptNodes = 4096;
    static constexpr std::size_t mcMostKeptText = 64 * 1024;  // In characters.

    TreeBuilder_t(LSParser_t& parser, FirstError_t& error) : mParser(parser), mError(error) {}

    void Clear();
    void Refuse(char16_t const* reason);  // Records a bound exceeded, a fatal error, at the present place.

    std::size_t Depth() const { return mDepth; }
    std::size_t DepthOf(Node_t const& openElement) const;
    bool HasRoot() const { return !mRoot.mName.empty(); }
    Node_t& Root() { return mRoot; }

    // While it skips, the builder only counts the depth.
    void SetSkipping(bool isSkipping) { mIsSkipping = isSkipping; }

    // Makes room in the innermost element for its next child.
    void DropChildren();
    static Node_t const* FirstChild(Node_t const& element);
    static bool IsOpen(Node_t const& element) { return element.mParser != nullptr; }

private:
    void setDocumentLocator(xerces::Locator const* locator) override { mLocator = locator; }
    void startElement(XMLCh const* uri, XMLCh const* localName, XMLCh const* name,
                      xerces::Attributes const& attributes) override;
    void endElement(XMLCh const*, XMLCh const*, XMLCh const*) override;
    void characters(XMLCh const* text, XMLSize_t length) override;
    void processingInstruction(XMLCh const*, XMLCh const*) override { mIsInPiece = false; }
    void startCDATA() override { mIsInPiece = false; }
    void endCDATA() override { mIsInPiece = false; }
    void startEntity(XMLCh const*) override { ++mEntityDepth; }
    void endEntity(XMLCh const*) override { mEntityDepth -= mEntityDepth > 0; }

    static void Start(Node_t& node, XercesView_t uri, XercesView_t name);

    LSParser_t& mParser;
    FirstError_t& mError;
    xerces::Locator const* mLocator = nullptr;
    Node_t mRoot;
    std::vector<Node_t*> mOpen;  // From the root inwards, without those that are skipped.
    std::size_t mDepth = 0;
    bool mIsSkipping = false;
    bool mIsInPiece = false;
    std::size_t mEntityDepth = 0;
    std::size_t mEntityText = 0;  // Of the whole document, in characters.
    std::size_t mNodesKept = 0;   // Made, or made again, since the nodes were last freed.
    std::size_t mTextKept = 0;
};

}  // namespace xml
