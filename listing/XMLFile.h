// XML documents addressed by paths of element names separated by "\", with
// typed reads and writes of element texts and attributes (over pugixml).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>

enum TXMLOption {
    xoHideInstructionNodes,
    xoHideTypedefNodes,
    xoHideCDataNodes,
    xoHideCommentNodes,
    xoHideUnknownNodes,
    xoNodeAutoCreate,
    xoCaseSensitive,
};

class TXMLOptions {
public:
    TXMLOptions() = default;
    TXMLOptions(std::initializer_list<TXMLOption> l) { for (auto o : l) Include(o); }
    void Include(TXMLOption o) { m_bits |= 1u << o; }
    void Exclude(TXMLOption o) { m_bits &= ~(1u << o); }
    bool Contains(TXMLOption o) const { return m_bits & (1u << o); }

private:
    unsigned m_bits = 0;
};

enum TXMLEncoding { xeUTF8 };

class TXMLFile;

// An attribute list of one element. Writes add an attribute (or set the one
// of that name) and answer its index.
class TXMLAttributes {
public:
    TXMLAttributes(pugi::xml_node Node) : m_node(Node) {}

    int Count() const;
    bool Exists(const QString &Name) const;
    int IndexOf(const QString &Name) const;   // -1 when missing
    QString Name(int Index) const;
    QString Value(int Index) const;
    int Add(const QString &Name, const QString &Value);

    int WriteString(const QString &Name, const QString &Value) { return Add(Name, Value); }
    int WriteInteger(const QString &Name, int Value);
    int WriteBool(const QString &Name, bool Value);
    int WriteColor(const QString &Name, TColor Value);   // blue-green-red hex
    int WriteDate(const QString &Name, TDateTime Value);
    int WriteTime(const QString &Name, TDateTime Value);

    QString ReadString(const QString &Name, const QString &Default) const;
    int ReadInteger(const QString &Name, int Default) const;
    bool ReadBool(const QString &Name, bool Default) const;
    // A text that does not parse gives clNone (1FFFFFFF).
    TColor ReadColor(const QString &Name, TColor Default) const;
    TDateTime ReadDate(const QString &Name, TDateTime Default) const;
    TDateTime ReadTime(const QString &Name, TDateTime Default) const;

private:
    pugi::xml_node m_node;
};

class TXMLNode {
public:
    TXMLNode() = default;
    TXMLNode(pugi::xml_node Node, const TXMLFile *Owner) : m_node(Node), m_owner(Owner) {}

    bool IsNull() const { return !m_node; }
    QString Name() const;
    // The node's own character data (text and CDATA children, in order).
    QString Text() const;
    void SetText(const QString &Value);
    TXMLAttributes Attributes() const { return TXMLAttributes(m_node); }
    // The node at Path below this one (null when missing); created with
    // xoNodeAutoCreate when Create is set.
    TXMLNode Find(const QString &Path, bool Create = false) const;
    TXMLNode AddChild(const QString &Name);

    // One new child element SubNodes per entry, below the node at Path.
    void WriteStrings(const QString &Node, const QString &SubNodes, const TStrings *Strings);
    void WriteStrings(const QString &Node, const QString &SubNodes, const QString &Text);
    // Clears Strings, then adds the text of every child of the node at Path
    // whose name begins with SubNodes (without regard to case).
    void ReadStrings(const QString &Node, const QString &SubNodes, TStrings *Strings) const;

    pugi::xml_node Raw() const { return m_node; }

private:
    pugi::xml_node m_node;
    const TXMLFile *m_owner = nullptr;
};

class TXMLFile {
public:
    TXMLFile();

    // Names compare with regard to case and nodes are not created on writing
    // unless the options say so.
    TXMLOptions Options{xoCaseSensitive};
    // Paths relative to the root element instead of starting with its name.
    bool AutoRoot = false;

    // False (and an empty document) when the bytes are not well-formed XML.
    bool LoadFromBytes(const QByteArray &Data, TXMLEncoding Encoding = xeUTF8);
    QByteArray SaveToBytes() const;
    void Clear();

    TXMLNode RootNode() const;
    // The root element; made with Name when there is none yet.
    TXMLNode EnsureRoot(const QString &Name);

    QString GetFullNode(const QString &Node) const;
    bool NodeExists(const QString &Node) const { return !FindNode(Node, false).IsNull(); }
    TXMLNode FindNode(const QString &Node, bool Create) const;

    QString ReadString(const QString &Node, const QString &Attribute, const QString &Default) const;
    QString ReadString(const QString &Node, const QString &Default) const { return ReadString(Node, QString(), Default); }
    int ReadInteger(const QString &Node, const QString &Attribute, int Default) const;
    int ReadInteger(const QString &Node, int Default) const { return ReadInteger(Node, QString(), Default); }
    bool ReadBool(const QString &Node, const QString &Attribute, bool Default) const;
    bool ReadBool(const QString &Node, bool Default) const { return ReadBool(Node, QString(), Default); }
    TColor ReadColor(const QString &Node, const QString &Attribute, TColor Default) const;
    TColor ReadColor(const QString &Node, TColor Default) const { return ReadColor(Node, QString(), Default); }

    // False when the node is missing and may not be created.
    bool WriteString(const QString &Node, const QString &Attribute, const QString &Value);
    bool WriteString(const QString &Node, const QString &Value) { return WriteString(Node, QString(), Value); }
    bool WriteString(TXMLNode NodeObject, const QString &Attribute, const QString &Value);
    bool WriteInteger(const QString &Node, const QString &Attribute, int Value);
    bool WriteInteger(const QString &Node, int Value) { return WriteInteger(Node, QString(), Value); }
    bool WriteInteger(TXMLNode NodeObject, const QString &Attribute, int Value);
    bool WriteBool(const QString &Node, const QString &Attribute, bool Value);
    bool WriteBool(const QString &Node, bool Value) { return WriteBool(Node, QString(), Value); }
    bool WriteBool(TXMLNode NodeObject, const QString &Attribute, bool Value);
    bool WriteColor(const QString &Node, const QString &Attribute, bool AsBGR, TColor Value);
    bool WriteColor(const QString &Node, TColor Value, bool AsBGR) { return WriteColor(Node, QString(), AsBGR, Value); }

    bool CaseSensitive() const { return Options.Contains(xoCaseSensitive); }

private:
    std::unique_ptr<pugi::xml_document> m_doc;
};
