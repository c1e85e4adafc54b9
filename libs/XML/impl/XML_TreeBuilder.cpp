/*
 * Builds a tree of nodes from SAX events. The start of an element adds a child to the innermost
 * open element, characters extend that element's text, and the end closes it. mOpen holds the path
 * from the root to the innermost element, while mDepth counts the skipped elements too. Clear has
 * to come before the next document, as it resets both.
 */
#include "XML_TreeBuilder.h"

#include <algorithm>

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/Attributes.hpp>

namespace xml {

// The root keeps its buffers, and those of the nodes below it, for the next document, unless they may hold much;
// starting it clears the rest.
void TreeBuilder_t::Clear() {
    // Reused nodes count again, so small documents reach the bound as well: 820 of them with 5
    // nodes each make 4100.
    if (mNodesKept > mcMostKeptNodes || mTextKept > mcMostKeptText) {
        mRoot = {};
        mNodesKept = 0;
        mTextKept = 0;
    }
    mRoot.mName.clear();
    // IsOpen goes by this pointer, and a parse that broke off may have left it set.
    mRoot.mParser = nullptr;
    mOpen.clear();
    mDepth = 0;
    mIsSkipping = false;
    mEntityDepth = 0;
    mEntityText = 0;
}

void TreeBuilder_t::Refuse(char16_t const* reason) {
    mError.RecordLimit({mLocator->getSystemId(), mLocator->getLineNumber(), mLocator->getColumnNumber()}, reason);
}

std::size_t TreeBuilder_t::DepthOf(Node_t const& openElement) const {
    auto const found = std::ranges::find(mOpen, &openElement);
    glo::Assert(found != mOpen.end());
    // The search goes by address; the root, at index 0, has depth 1.
    return found - mOpen.begin() + 1;
}

void TreeBuilder_t::DropChildren() {
    mOpen.back()->mChildren.Clear();
    mOpen.back()->mHasDroppedChildren = true;
}

Node_t const* TreeBuilder_t::FirstChild(Node_t const& element) {
    auto const children = element.mChildren.Nodes();
    return children.empty() ? nullptr : children.data();
}

void TreeBuilder_t::Start(Node_t& node, XercesView_t uri, XercesView_t name) {
    node.mNamespace = uri;
    node.mName = name;
    // In p:a the colon is at 1, so the local name starts at 2. Without a colon, npos plus one
    // wraps round to 0.
    node.mLocalStart = name.find(u':') + 1;
    node.mText.clear();
    node.mPieceStarts.clear();
    node.mAttributes.Clear();
    node.mChildren.Clear();
    node.mHasDroppedChildren = false;
}

void TreeBuilder_t::startElement(XMLCh const* uri, XMLCh const*, XMLCh const* name,
                                 xerces::Attributes const& attributes) {
    // Counted before the test for skipping, so skipped elements are bounded too and endElement can
    // tell them from open ones.
    if (++mDepth > mcDeepest) Refuse(u"elements are nested too deeply");
    if (mIsSkipping) return;

    // Only the innermost list grows, so the elements that are open never move.
    Node_t& element = mOpen.empty() ? mRoot : mOpen.back()->mChildren.Add();
    Start(element, uri, name);
    for (XMLSize_t i = 0, count = attributes.getLength(); i < count; ++i) {
        Node_t& attribute = element.mAttributes.Add();
        Start(attribute, attributes.getURI(i), attributes.getQName(i));
        attribute.mText = attributes.getValue(i);
        mTextKept += attribute.mText.size();
    }
    mNodesKept += 1 + attributes.getLength();
    element.mParser = &mParser;
    mOpen.push_back(&element);
    mIsInPiece = false;
}

void TreeBuilder_t::endElement(XMLCh const*, XMLCh const*, XMLCh const*) {
    // With 2 elements open and 1 skipped inside them, the depth is 3 and this end only lowers it.
    // The next end finds 2 against 2 and closes the innermost open element.
    if (mDepth-- > mOpen.size()) return;
    mOpen.back()->mParser = nullptr;
    mOpen.pop_back();
    mIsInPiece = false;
}

void TreeBuilder_t::characters(XMLCh const* text, XMLSize_t length) {
    // Skipped text counts towards the bound as well, since this comes before the test below.
    if (mEntityDepth > 0 && (mEntityText += length) > mcMostEntityText) {
        Refuse(u"entities expand to more than 1 MiB of text");
    }
    if (mIsSkipping || mOpen.empty()) return;
    Node_t& element = *mOpen.back();
    // A piece starts at an offset in the joined text, after a number of children: a<b/>c gives 0,
    // 0 and then 1, 1.
    if (!mIsInPiece) element.mPieceStarts.push_back({element.mText.size(), element.mChildren.Nodes().size()});
    element.mText.append(text, length);
    mTextKept += length;
    mIsInPiece = true;
}

}  // namespace xml
