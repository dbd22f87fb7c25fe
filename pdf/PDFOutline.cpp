/*
 * Keeps the outline as a tree of nodes owned by one list in creation order, while each level (the
 * top-level vector or a node's FChild) holds the sibling order. Link and Unlink keep a level and
 * the nodes' FPrev/FNext pointers in step. Every add function makes a node with NewNode and then
 * links it. Save writes each node as its own object, then the outline root, whose ID the top-level
 * nodes use as /Parent. Nodes point at each other without owning, so removal goes through Delete,
 * which frees the children first.
 */
#include "PDFOutline.h"

#include "PDFMisc.h"

#include <algorithm>

// ---------------------------------------------------------------- TPDFOutlineNode

TPDFEngine *TPDFOutlineNode::OwnerEngine(TPDFOutlines *Owner)
{
    if (!Owner)
        throw EPDFError("Outline node must have owner");
    return Owner->GetEngine();
}

TPDFOutlineNode::TPDFOutlineNode(TPDFOutlines *Owner) : TPDFObject(OwnerEngine(Owner)), FOwner(Owner) {}

TPDFOutlineNode::~TPDFOutlineNode() = default;

// The owner is copied first because erasing this node's entry in FList destroys the object, after
// which no member may be touched. Children go first so that none keeps a pointer to a freed
// parent.
void TPDFOutlineNode::Delete()
{
    DeleteChildren();
    TPDFOutlines *owner = FOwner;
    owner->Unlink(this);
    const int i = owner->IndexOf(this);
    if (i >= 0)
        owner->FList.erase(owner->FList.begin() + i); // frees this node
}

void TPDFOutlineNode::DeleteChildren()
{
    // Each child's Delete removes it from FChild, so the loop ends. Taking the back avoids
    // shifting the vector.
    while (!FChild.empty())
        FChild.back()->Delete();
}

TPDFOutlineNode *TPDFOutlineNode::GetFirstChild() const { return FChild.empty() ? nullptr : FChild.front(); }

TPDFOutlineNode *TPDFOutlineNode::GetLastChild() const { return FChild.empty() ? nullptr : FChild.back(); }

// Linear search in FChild; an unknown Node yields nullptr, just like the last child.
TPDFOutlineNode *TPDFOutlineNode::GetNextChild(TPDFOutlineNode *Node) const
{
    auto it = std::find(FChild.begin(), FChild.end(), Node);
    if (it == FChild.end() || it + 1 == FChild.end())
        return nullptr;
    return *(it + 1);
}

TPDFOutlineNode *TPDFOutlineNode::GetPrevChild(TPDFOutlineNode *Node) const
{
    auto it = std::find(FChild.begin(), FChild.end(), Node);
    if (it == FChild.end() || it == FChild.begin())
        return nullptr;
    return *(it - 1);
}

// Creation order, not tree order: after making top-level A and B and then child C of A, GetNext of
// B is C.
TPDFOutlineNode *TPDFOutlineNode::GetNext() const
{
    const int i = FOwner->IndexOf(this);
    return i >= 0 && i + 1 < FOwner->Count() ? FOwner->GetItem(i + 1) : nullptr;
}

TPDFOutlineNode *TPDFOutlineNode::GetPrev() const
{
    const int i = FOwner->IndexOf(this);
    return i > 0 ? FOwner->GetItem(i - 1) : nullptr;
}

void TPDFOutlineNode::Save()
{
    FEngine->StartObj(GetID());
    // The title is written as a UTF-16 text string through the object's CryptString.
    FEngine->SaveToStream("/Title " + CryptString(UnicodeChar(FTitle)));
    // Colour 0 means none, and the low byte goes first, so 0x0000FF gives "/C [1 0 0 ]".
    if (FColor != 0)
        FEngine->SaveToStream("/C [" + FormatFloat((FColor & 255) / 255.0) + " "
                              + FormatFloat(((FColor >> 8) & 255) / 255.0) + " "
                              + FormatFloat(((FColor >> 16) & 255) / 255.0) + " ]");
    // Italic sets flag 1 and bold flag 2, so both together give /F 3.
    const int f = (FStyle.Contains(TPDFFontStyle::fsItalic) ? 1 : 0) + (FStyle.Contains(TPDFFontStyle::fsBold) ? 2 : 0);
    if (f)
        FEngine->SaveToStream("/F " + IStr(f));
    if (!FChild.empty()) {
        // /Count is the number of direct children, negative when collapsed: three children, not
        // expanded, give "/Count -3".
        FEngine->SaveToStream("/Count " + PDFString(FExpanded ? "" : "-") + IStr(int(FChild.size())));
        FEngine->SaveToStream("/First " + GetRef(FChild.front()->GetID()));
        FEngine->SaveToStream("/Last " + GetRef(FChild.back()->GetID()));
    }
    // Top-level nodes have no parent node and name the outline root instead.
    FEngine->SaveToStream("/Parent " + GetRef(FParent ? FParent->GetID() : FOwner->GetID()));
    if (FNext)
        FEngine->SaveToStream("/Next " + GetRef(FNext->GetID()));
    if (FPrev)
        FEngine->SaveToStream("/Prev " + GetRef(FPrev->GetID()));
    if (FAction)
        FEngine->SaveToStream("/A " + GetRef(FAction->GetID()));
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFOutlines

TPDFOutlines::TPDFOutlines(TPDFEngine *Engine) : TPDFManager(Engine) {}

TPDFOutlines::~TPDFOutlines() = default;

// A nullptr parent selects the top-level list, so the level operations treat both cases alike.
std::vector<TPDFOutlineNode *> &TPDFOutlines::Level(TPDFOutlineNode *Parent)
{
    return Parent ? Parent->FChild : FTopLevel;
}

int TPDFOutlines::IndexOf(const TPDFOutlineNode *Node) const
{
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == Node)
            return int(i);
    return -1;
}

// From here on the node is owned by FList. It is in no level yet, so the caller must Link it.
TPDFOutlineNode *TPDFOutlines::NewNode(TPDFOutlineNode *Parent, const std::u16string &Title, TPDFAction *Action)
{
    auto node = std::make_unique<TPDFOutlineNode>(this);
    node->FParent = Parent;
    node->FTitle = Title;
    node->FAction = Action;
    FList.push_back(std::move(node));
    return FList.back().get();
}

void TPDFOutlines::Link(TPDFOutlineNode *Node, TPDFOutlineNode *Parent, TPDFOutlineNode *Before)
{
    std::vector<TPDFOutlineNode *> &level = Level(Parent);
    // A Before not found in the level is treated like nullptr, and the node is appended.
    auto it = Before ? std::find(level.begin(), level.end(), Before) : level.end();
    it = level.insert(it, Node);
    Node->FParent = Parent;
    // After insertion the neighbours are read from the vector and both are pointed back at Node,
    // so vector order and sibling pointers agree.
    Node->FPrev = it == level.begin() ? nullptr : *(it - 1);
    Node->FNext = it + 1 == level.end() ? nullptr : *(it + 1);
    if (Node->FPrev)
        Node->FPrev->FNext = Node;
    if (Node->FNext)
        Node->FNext->FPrev = Node;
}

void TPDFOutlines::Unlink(TPDFOutlineNode *Node)
{
    std::vector<TPDFOutlineNode *> &level = Level(Node->FParent);
    // Children stay attached to Node. Only the level vector and the sibling chain are changed.
    level.erase(std::remove(level.begin(), level.end(), Node), level.end());
    if (Node->FPrev)
        Node->FPrev->FNext = Node->FNext;
    if (Node->FNext)
        Node->FNext->FPrev = Node->FPrev;
    Node->FPrev = Node->FNext = nullptr;
    Node->FParent = nullptr;
}

// Node only picks the level: the new node becomes the last sibling under Node's parent.
TPDFOutlineNode *TPDFOutlines::Add(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action)
{
    return AddChild(Node ? Node->FParent : nullptr, Title, Action);
}

TPDFOutlineNode *TPDFOutlines::AddFirst(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action)
{
    return AddChildFirst(Node ? Node->FParent : nullptr, Title, Action);
}

TPDFOutlineNode *TPDFOutlines::AddChild(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action)
{
    TPDFOutlineNode *n = NewNode(Node, Title, Action);
    Link(n, Node, nullptr);
    return n;
}

TPDFOutlineNode *TPDFOutlines::AddChildFirst(TPDFOutlineNode *Node, const std::u16string &Title,
                                             TPDFAction *Action)
{
    // The current first entry becomes Before. On an empty level it is nullptr and Link appends,
    // which is also first.
    std::vector<TPDFOutlineNode *> &level = Level(Node);
    TPDFOutlineNode *first = level.empty() ? nullptr : level.front();
    TPDFOutlineNode *n = NewNode(Node, Title, Action);
    Link(n, Node, first);
    return n;
}

TPDFOutlineNode *TPDFOutlines::Insert(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action)
{
    if (!Node)
        return Add(nullptr, Title, Action);
    TPDFOutlineNode *n = NewNode(Node->FParent, Title, Action);
    // Linking before Node's next sibling places the new node right after Node. When Node is last,
    // FNext is nullptr and the node goes to the end.
    Link(n, Node->FParent, Node->FNext);
    return n;
}

// A nullptr node, or a node of another outline list, is ignored.
void TPDFOutlines::Delete(TPDFOutlineNode *Node)
{
    if (Node && Node->FOwner == this)
        Node->Delete();
}

TPDFOutlineNode *TPDFOutlines::GetFirstNode() const { return FList.empty() ? nullptr : FList.front().get(); }

TPDFOutlineNode *TPDFOutlines::GetItem(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FList.size())
        throw EPDFError("Out of range");
    return FList[std::size_t(Index)].get();
}

// Clearing FList frees every node, so any node pointer held by callers is invalid afterwards.
void TPDFOutlines::Clear()
{
    FTopLevel.clear();
    FList.clear();
}

// The nodes are written before the root, and with no nodes no outline object is written at all.
// /Count is the total of all nodes at every depth.
void TPDFOutlines::Save()
{
    if (FList.empty())
        return;
    for (const auto &n : FList)
        n->Save();
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Outlines");
    FEngine->SaveToStream("/Count " + IStr(int(FList.size())));
    FEngine->SaveToStream("/First " + GetRef(FTopLevel.front()->GetID()));
    FEngine->SaveToStream("/Last " + GetRef(FTopLevel.back()->GetID()));
    FEngine->CloseObj();
}
