// The outline (bookmark) tree of the document.
#pragma once

#include "PDFAction.h"
#include "PDFCanvas.h"

#include <memory>
#include <string>
#include <vector>

class TPDFOutlines;

class TPDFOutlineNode : public TPDFObject {
public:
    // Raises "Outline node must have owner" without an owner. The outline
    // list's Add functions make the nodes it owns.
    explicit TPDFOutlineNode(TPDFOutlines *Owner);
    ~TPDFOutlineNode() override;

    // Deletes the children first, unlinks the node from its siblings, its
    // parent and its owner and frees it.
    void Delete();
    void DeleteChildren();
    TPDFOutlineNode *GetFirstChild() const;
    TPDFOutlineNode *GetLastChild() const;
    TPDFOutlineNode *GetNextSibling() const { return FNext; }
    TPDFOutlineNode *GetPrevSibling() const { return FPrev; }
    // The child after (before) Node; nil at the end or when Node is no child.
    TPDFOutlineNode *GetNextChild(TPDFOutlineNode *Node) const;
    TPDFOutlineNode *GetPrevChild(TPDFOutlineNode *Node) const;
    // Neighbours in the owner's list of all nodes (creation order).
    TPDFOutlineNode *GetNext() const;
    TPDFOutlineNode *GetPrev() const;
    TPDFOutlineNode *GetParent() const { return FParent; }
    TPDFOutlines *GetOwner() const { return FOwner; }

    int Count() const { return int(FChild.size()); }
    bool HasChildren() const { return !FChild.empty(); }
    bool GetExpanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TPDFFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TPDFFontStyles Value) { FStyle = Value; }
    const std::u16string &GetTitle() const { return FTitle; }
    void SetTitle(const std::u16string &Value) { FTitle = Value; }
    TPDFAction *GetAction() const { return FAction; }
    void SetAction(TPDFAction *Value) { FAction = Value; }

    void Save() override;

private:
    friend class TPDFOutlines;
    static TPDFEngine *OwnerEngine(TPDFOutlines *Owner);

    std::vector<TPDFOutlineNode *> FChild;
    TPDFOutlines *FOwner;
    TPDFOutlineNode *FParent = nullptr;
    TPDFOutlineNode *FPrev = nullptr;
    TPDFOutlineNode *FNext = nullptr;
    std::u16string FTitle;
    bool FExpanded = false;
    TPDFAction *FAction = nullptr;
    TColor FColor = 0; // 0: none
    TPDFFontStyles FStyle;
};

class TPDFOutlines : public TPDFManager {
public:
    explicit TPDFOutlines(TPDFEngine *Engine);
    ~TPDFOutlines() override;
    TPDFEngine *GetEngine() const { return FEngine; }

    // New last sibling of Node's level (nil: new last top-level node).
    TPDFOutlineNode *Add(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action = nullptr);
    // New first sibling of Node's level (nil: new first top-level node).
    TPDFOutlineNode *AddFirst(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action = nullptr);
    // New last (first) child of Node (nil: as Add (AddFirst)).
    TPDFOutlineNode *AddChild(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action = nullptr);
    TPDFOutlineNode *AddChildFirst(TPDFOutlineNode *Node, const std::u16string &Title,
                                   TPDFAction *Action = nullptr);
    // New sibling directly after Node (nil: as Add).
    TPDFOutlineNode *Insert(TPDFOutlineNode *Node, const std::u16string &Title, TPDFAction *Action = nullptr);
    void Delete(TPDFOutlineNode *Node);
    // The first node made (of the list of all nodes); nil when empty.
    TPDFOutlineNode *GetFirstNode() const;
    TPDFOutlineNode *GetItem(int Index) const;
    int Count() const { return int(FList.size()); }

    void Clear() override;
    int GetCount() override { return Count(); }
    void Save() override;

private:
    friend class TPDFOutlineNode;
    TPDFOutlineNode *NewNode(TPDFOutlineNode *Parent, const std::u16string &Title, TPDFAction *Action);
    // Links Node into Parent's level (nil: top level) before Before (nil: at the end).
    void Link(TPDFOutlineNode *Node, TPDFOutlineNode *Parent, TPDFOutlineNode *Before);
    void Unlink(TPDFOutlineNode *Node);
    std::vector<TPDFOutlineNode *> &Level(TPDFOutlineNode *Parent);
    int IndexOf(const TPDFOutlineNode *Node) const;

    std::vector<std::unique_ptr<TPDFOutlineNode>> FList;
    std::vector<TPDFOutlineNode *> FTopLevel;
};
