/*
 * Keeps an XML document in pugixml and addresses it by element paths separated by backslashes.
 * TXMLFile owns the document; TXMLNode and TXMLAttributes are small handles into its nodes, and a
 * node handle carries its TXMLFile so Find and Text can consult the options for case, node
 * creation and CDATA. Every path lookup goes through Walk, which at each step takes the first
 * element child with a matching name and may append a missing one. Typed reads fetch text with the
 * default written as text, then parse it; typed writes format text and end in SetText or Add.
 * Handles taken before Clear or a failed load must not be used afterwards.
 */
#include "XMLFile.h"

#include "foundation/TavIniUtil.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"

#include <sstream>

namespace {

// Used only by TXMLAttributes::ReadColor.
constexpr TColor ColorNone = 0x1FFFFFFF;

QString FromUtf8(const char *s) { return QString::fromUtf8(s); }
// toStdString encodes as UTF-8, matching FromUtf8 on the way back.
std::string ToUtf8(const QString &s) { return s.toStdString(); }

QStringList SplitPath(const QString &Path)
{
    // Empty parts are dropped, so "\Cfg\\Win\" gives Cfg and Win; an empty path gives no parts,
    // and Walk then answers null.
    return Path.split(u'\\', Qt::SkipEmptyParts);
}

bool SameName(const char *Name, const QString &Wanted, bool CaseSensitive)
{
    return QString::compare(FromUtf8(Name), Wanted, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Returns null for a null start or an empty path. Example: from the document node with root Cfg,
// the path "Other\X" finds no Other, and because the document already has a root element it
// answers null even when Create is set.
pugi::xml_node Walk(pugi::xml_node From, const QString &Path, bool CaseSensitive, bool Create)
{
    const QStringList parts = SplitPath(Path);
    if (parts.isEmpty() || !From)
        return {};
    pugi::xml_node n = From;
    for (const QString &part : parts) {
        pugi::xml_node next;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && SameName(c.name(), part, CaseSensitive)) {
                next = c;
                break;
            }
        if (!next) {
            // a document holds one root element
            const bool rootTaken = n.type() == pugi::node_document &&
                                   n.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; });
            if (!Create || rootTaken)
                return {};
            // The new node comes after any existing siblings; the remaining parts then find
            // nothing below it and are created as well.
            next = n.append_child(ToUtf8(part).c_str());
        }
        n = next;
    }
    return n;
}

QString ColorText(TColor Value, bool AsBGR)
{
    return AsBGR ? ColorToShortHexBGR(Value) : ColorToShortHexRGB(Value);
}

} // namespace

// ---------------------------------------------------------------- TXMLAttributes

int TXMLAttributes::Count() const
{
    // Walks the whole list on each call.
    int n = 0;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

// Compares names exactly, whatever xoCaseSensitive says; the index is the position in document
// order.
int TXMLAttributes::IndexOf(const QString &Name) const
{
    int i = 0;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute(), ++i)
        if (FromUtf8(a.name()) == Name)
            return i;
    return -1;
}

bool TXMLAttributes::Exists(const QString &Name) const { return IndexOf(Name) >= 0; }

// A negative or too large index gives an empty string.
QString TXMLAttributes::Name(int Index) const
{
    int i = 0;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute(), ++i)
        if (i == Index)
            return FromUtf8(a.name());
    return {};
}

QString TXMLAttributes::Value(int Index) const
{
    int i = 0;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute(), ++i)
        if (i == Index)
            return FromUtf8(a.value());
    return {};
}

// A null node gives -1. An attribute that already has this exact name keeps its position and gets
// the new value; otherwise the attribute is appended at the end.
int TXMLAttributes::Add(const QString &Name, const QString &Value)
{
    if (!m_node)
        return -1;
    const std::string name = ToUtf8(Name);
    pugi::xml_attribute a = m_node.attribute(name.c_str());
    if (!a)
        a = m_node.append_attribute(name.c_str());
    a.set_value(ToUtf8(Value).c_str());
    return IndexOf(Name);
}

// Integers are written in decimal, booleans through BoolToIntStr and colors always as BGR hex.
int TXMLAttributes::WriteInteger(const QString &Name, int Value) { return Add(Name, QString::number(Value)); }
int TXMLAttributes::WriteBool(const QString &Name, bool Value) { return Add(Name, BoolToIntStr(Value)); }
int TXMLAttributes::WriteColor(const QString &Name, TColor Value) { return Add(Name, ColorToShortHexBGR(Value)); }

int TXMLAttributes::WriteDate(const QString &Name, TDateTime Value)
{
    return Add(Name, FormatDateTime(QStringLiteral("yyyy-mm-dd"), Value));
}

int TXMLAttributes::WriteTime(const QString &Name, TDateTime Value)
{
    return Add(Name, FormatDateTime(QStringLiteral("hh:nn:ss"), Value));
}

// Only a missing attribute gives Default; one that is present but empty gives an empty string.
QString TXMLAttributes::ReadString(const QString &Name, const QString &Default) const
{
    const int i = IndexOf(Name);
    return i < 0 ? Default : Value(i);
}

// Default goes in as text so that a missing attribute parses back to it; text that is not a number
// gives Default through StrToIntDef.
int TXMLAttributes::ReadInteger(const QString &Name, int Default) const
{
    return StrToIntDef(ReadString(Name, QString::number(Default)), Default);
}

// Only the text "1" is true; any other text, "true" included, is false.
bool TXMLAttributes::ReadBool(const QString &Name, bool Default) const
{
    return ReadString(Name, BoolToIntStr(Default)) == QLatin1String("1");
}

TColor TXMLAttributes::ReadColor(const QString &Name, TColor Default) const
{
    return ShortHexBGRToColor(ReadString(Name, ColorToShortHexBGR(Default)), ColorNone);
}

TDateTime TXMLAttributes::ReadDate(const QString &Name, TDateTime Default) const
{
    return StrToDateFormat(QStringLiteral("YYYY-MM-DD"), ReadString(Name, QString()), Default);
}

TDateTime TXMLAttributes::ReadTime(const QString &Name, TDateTime Default) const
{
    // written with the system's time separator
    QString t = ReadString(Name, QString());
    t.replace(FormatSettings().TimeSeparator, u':');
    return StrToDateFormat(QStringLiteral("HH:NN:SS"), t, Default);
}

// ---------------------------------------------------------------- TXMLNode

QString TXMLNode::Name() const { return FromUtf8(m_node.name()); }

// Only direct children count: for <a>x<b>y</b>z</a> the text is "xz". Without an owner CDATA is
// always included.
QString TXMLNode::Text() const
{
    const bool hideCData = m_owner && m_owner->Options.Contains(xoHideCDataNodes);
    QString r;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || (c.type() == pugi::node_cdata && !hideCData))
            r += FromUtf8(c.value());
    return r;
}

// pugixml sets the first text or CDATA child, or adds one; other text children stay.
void TXMLNode::SetText(const QString &Value)
{
    if (m_node)
        m_node.text().set(ToUtf8(Value).c_str());
}

// Without an owner the lookup is case-sensitive and never creates nodes.
TXMLNode TXMLNode::Find(const QString &Path, bool Create) const
{
    const bool cs = !m_owner || m_owner->CaseSensitive();
    const bool mayCreate = Create && m_owner && m_owner->Options.Contains(xoNodeAutoCreate);
    return TXMLNode(Walk(m_node, Path, cs, mayCreate), m_owner);
}

// Always appends, even when a child of that name exists; a null node gives a null handle.
TXMLNode TXMLNode::AddChild(const QString &Name)
{
    return TXMLNode(m_node.append_child(ToUtf8(Name).c_str()), m_owner);
}

// The node is looked up (and possibly created) before Strings is checked. Entries are appended
// after existing children, so writing twice leaves both sets.
void TXMLNode::WriteStrings(const QString &Node, const QString &SubNodes, const TStrings *Strings)
{
    TXMLNode n = Find(Node, true);
    if (n.IsNull() || !Strings)
        return;
    for (int i = 0; i < Strings->Count(); ++i)
        n.AddChild(SubNodes).SetText(Strings->Strings(i));
}

void TXMLNode::WriteStrings(const QString &Node, const QString &SubNodes, const QString &Text)
{
    TStringList l;
    // TStringList::SetText splits Text into one entry per line.
    l.SetText(Text);
    WriteStrings(Node, SubNodes, &l);
}

// Strings must not be null, since it is cleared before anything else. The match is a prefix, so
// SubNodes "Line" takes Line0, Line1 and also Lines; the node is never created here.
void TXMLNode::ReadStrings(const QString &Node, const QString &SubNodes, TStrings *Strings) const
{
    Strings->Clear();
    TXMLNode n = Find(Node);
    if (n.IsNull())
        return;
    for (pugi::xml_node c = n.m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && FromUtf8(c.name()).startsWith(SubNodes, Qt::CaseInsensitive))
            Strings->Add(TXMLNode(c, m_owner).Text());
}

// ---------------------------------------------------------------- TXMLFile

TXMLFile::TXMLFile() : m_doc(std::make_unique<pugi::xml_document>()) {}

void TXMLFile::Clear() { m_doc->reset(); }

// The encoding argument is not used; bytes are always parsed as UTF-8. The declaration is always
// kept, while comments, processing instructions and the doctype are kept unless the matching hide
// option is set.
bool TXMLFile::LoadFromBytes(const QByteArray &Data, TXMLEncoding)
{
    unsigned flags = pugi::parse_default | pugi::parse_declaration;
    if (!Options.Contains(xoHideCommentNodes))
        flags |= pugi::parse_comments;
    if (!Options.Contains(xoHideInstructionNodes))
        flags |= pugi::parse_pi;
    if (!Options.Contains(xoHideTypedefNodes))
        flags |= pugi::parse_doctype;
    const pugi::xml_parse_result r = m_doc->load_buffer(Data.constData(), size_t(Data.size()), flags, pugi::encoding_utf8);
    if (!r) {
        // Makes sure the document is empty after a failed load.
        m_doc->reset();
        return false;
    }
    return true;
}

QByteArray TXMLFile::SaveToBytes() const
{
    std::ostringstream os;
    // Indents with two spaces; pugixml writes the loaded declaration, or adds one when none
    // exists.
    m_doc->save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

TXMLNode TXMLFile::RootNode() const { return TXMLNode(m_doc->document_element(), this); }

// An existing root element is kept even when its name differs from Name.
TXMLNode TXMLFile::EnsureRoot(const QString &Name)
{
    if (!m_doc->document_element())
        m_doc->append_child(ToUtf8(Name).c_str());
    return RootNode();
}

// With AutoRoot and root Cfg, "Win\Pos" becomes "Cfg\Win\Pos" through ConcatSeparator.
QString TXMLFile::GetFullNode(const QString &Node) const
{
    if (!AutoRoot)
        return Node;
    return ConcatSeparator(QStringLiteral("\\"), RootNode().Name(), Node);
}

// The walk starts at the document node, so the first path part must name the root element unless
// AutoRoot adds it. Creation needs both Create and xoNodeAutoCreate.
TXMLNode TXMLFile::FindNode(const QString &Node, bool Create) const
{
    return TXMLNode(Walk(*m_doc, GetFullNode(Node), CaseSensitive(), Create && Options.Contains(xoNodeAutoCreate)),
                    this);
}

// An empty Attribute reads the element text; a node that exists but has no text gives an empty
// string rather than Default.
QString TXMLFile::ReadString(const QString &Node, const QString &Attribute, const QString &Default) const
{
    const TXMLNode n = FindNode(Node, false);
    if (n.IsNull())
        return Default;
    if (Attribute.isEmpty())
        return n.Text();
    return n.Attributes().ReadString(Attribute, Default);
}

int TXMLFile::ReadInteger(const QString &Node, const QString &Attribute, int Default) const
{
    return StrToIntDef(ReadString(Node, Attribute, QString::number(Default)), Default);
}

bool TXMLFile::ReadBool(const QString &Node, const QString &Attribute, bool Default) const
{
    return ReadString(Node, Attribute, BoolToIntStr(Default)) == QLatin1String("1");
}

// Text that does not parse as BGR hex gives Default.
TColor TXMLFile::ReadColor(const QString &Node, const QString &Attribute, TColor Default) const
{
    return ShortHexBGRToColor(ReadString(Node, Attribute, ColorToShortHexBGR(Default)), Default);
}

// The index answered by Add is not used.
bool TXMLFile::WriteString(TXMLNode NodeObject, const QString &Attribute, const QString &Value)
{
    if (NodeObject.IsNull())
        return false;
    if (Attribute.isEmpty())
        NodeObject.SetText(Value);
    else
        NodeObject.Attributes().Add(Attribute, Value);
    return true;
}

bool TXMLFile::WriteString(const QString &Node, const QString &Attribute, const QString &Value)
{
    return WriteString(FindNode(Node, true), Attribute, Value);
}

bool TXMLFile::WriteInteger(const QString &Node, const QString &Attribute, int Value)
{
    return WriteString(Node, Attribute, QString::number(Value));
}

bool TXMLFile::WriteInteger(TXMLNode NodeObject, const QString &Attribute, int Value)
{
    return WriteString(NodeObject, Attribute, QString::number(Value));
}

bool TXMLFile::WriteBool(const QString &Node, const QString &Attribute, bool Value)
{
    return WriteString(Node, Attribute, BoolToIntStr(Value));
}

bool TXMLFile::WriteBool(TXMLNode NodeObject, const QString &Attribute, bool Value)
{
    return WriteString(NodeObject, Attribute, BoolToIntStr(Value));
}

// AsBGR picks the byte order of the hex text, while the reads in this file parse BGR only.
bool TXMLFile::WriteColor(const QString &Node, const QString &Attribute, bool AsBGR, TColor Value)
{
    return WriteString(Node, Attribute, ColorText(Value, AsBGR));
}
