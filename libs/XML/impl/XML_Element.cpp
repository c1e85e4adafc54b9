/*
 * Reads and writes an object through the table that its class gives in Members(). Reading makes
 * one pass over the children with ReadChild(); then ReadRest() handles mixed text, attributes and
 * members that did not occur. Writing walks the same table, so the order of its entries is the
 * order in which they are written.
 */
#include "XML_Element.h"

#include <algorithm>
#include <bitset>

#include "XML_Dom.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Members.h"
#include "XML_Node.h"

namespace xml {
namespace {

using Kind_t = Member_t::Kind_t;
using Occurs_t = Member_t::Occurs_t;

// Fills one object from its element, in one pass over the children.
class MemberReader_t {
public:
    MemberReader_t(Complex_t& object, Node_t const& node, IStream_t& stream)
        : mObject(object), mMembers(object.Members()), mNode(node), mStream(stream) {
        // mIsRead has one bit for each entry of the table, so a longer table would run past it.
        glo::Assert(mMembers.size() <= mcMostMembers);
        auto const open = std::ranges::find(mMembers, Kind_t::OpenContent, &Member_t::kind);
        if (open != mMembers.end()) mOpenContent = &*open;
    }

    void ReadChild(Node_t const& child) {
        Member_t const* const member = TakeMember(child);
        // Open content gets every child, so one that is also a member is handed over twice, here
        // first.
        if (mOpenContent) {
            if (member && mStream.FindFactory(child)) child.Children();  // It is read twice, so it must be kept.
            mOpenContent->read(mObject, &child, mStream);
        }
        if (member) member->read(mObject, &child, mStream);
    }

    void ReadRest() {
        for (std::size_t i = 0; i < mMembers.size(); ++i) {
            Member_t const& member = mMembers[i];
            if (member.kind == Kind_t::MixedText) {
                member.read(mObject, &mNode, mStream);
            } else if (member.kind == Kind_t::Attribute) {
                Node_t const* const attribute = FindAttributeByName(&mNode, member.name);
                attribute ? member.read(mObject, attribute, mStream) : Miss(member);
            } else if (member.kind == Kind_t::Element && !mIsRead[i]) {
                Miss(member);
            }
        }
    }

private:
    static constexpr std::size_t mcMostMembers = 64;

    // Null for a child that is no member, or a second one where only one counts.
    Member_t const* TakeMember(Node_t const& child) {
        // The loop below compares local names alone, so a child from another namespace has to be
        // ruled out first.
        if (child.Namespace() != mNode.Namespace()) return nullptr;
        XercesView_t const name = child.LocalName();
        for (std::size_t i = 0; i < mMembers.size(); ++i) {
            Member_t const& member = mMembers[i];
            if (member.kind != Kind_t::Element || member.name != name) continue;
            // The first of two counts. The second goes to open content, if the class has it, and
            // is otherwise skipped.
            if (mIsRead[i] && member.occurs != Occurs_t::Repeated) return nullptr;
            mIsRead[i] = true;
            return &member;
        }
        return nullptr;
    }

    void Miss(Member_t const& member) const {
        // A missing optional member is not touched, and a repeated one may occur no times at all.
        if (member.occurs != Occurs_t::Once) return;
        throw Exception_t(L"Error: \nMessage: element '" + XercesToWide(mNode.NodeName()) + L"' lacks '" +
                          XercesToWide(member.name) + L"'");
    }

    Complex_t& mObject;
    Members_t mMembers;
    Node_t const& mNode;
    IStream_t& mStream;
    Member_t const* mOpenContent = nullptr;
    std::bitset<mcMostMembers> mIsRead;
};

}  // namespace

void Complex_t::ReadMembers(Node_t const* node, IStream_t& stream) {
    glo::Assert(node != nullptr);
    // The reader calls the virtual Members(). During construction this must therefore run no
    // earlier than in the constructor of the class that defines the table, as a base class
    // constructor would not reach it.
    MemberReader_t reader(*this, *node, stream);
    node->ForEachChild([&](Node_t const& child) { reader.ReadChild(child); });
    reader.ReadRest();
}

void Complex_t::AttachChildNodes(DomElement_t& element) const {
    for (Member_t const& member : Members()) member.write(*this, element, XercesToWide(member.name));
}

void Element_t::AttachNodeTree(DomElement_t& parent, std::wstring const& name) const {
    DomElement_t element = AttachElement(parent, name);
    AttachChildNodes(element);
}

}  // namespace xml
