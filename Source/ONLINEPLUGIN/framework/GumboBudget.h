#pragma once
// TGumboBudget: one parse of an HTML text by gumbo, in memory of its own, stopped as soon as it would
// build more than its limits allow.
//
// Every block the parser takes comes from this object, so the bytes it holds at once are counted, and
// every node it makes is seen: once a node already known lists it among its children it is known to be
// a node, and its depth is its parent's plus one (before, a block of a node's size is never read as a
// node: it may be a text or a list of that size). A parse that would hold more bytes, make more nodes
// or place a node deeper than the limits is abandoned at that block (its blocks are freed) and Parse
// gives no tree. The parser's own work per token grows with the depth of its open elements, so bounding
// the depth and the nodes bounds its time as well as its memory, whatever the text looks like; two
// costs grow otherwise and are bounded too: a tag's attributes, each compared with those before it
// (counted as their blocks are made, before the tag's element), and a formatting element's comparison
// of its attributes with those of the formatting elements open around it (at most its depth times its
// attributes times the most any element has).
// The tree lives as long as this object; freeing it frees every block at once, without the parser's
// clean-up, which recurses once per level.
#include <QtGlobal>

#include <csetjmp>
#include <cstddef>
#include <unordered_map>
#include <vector>

struct GumboInternalOutput;

class TGumboBudget
{
public:
    struct TLimits
    {
        size_t Bytes;   // held by the parser at once
        int Nodes;      // elements, texts and comments placed in the tree
        int Depth;      // of a node placed in the tree, the document's children at 1
        int Attributes; // of one tag
        qint64 Matching; // attribute comparisons of formatting elements, all told
    };

    explicit TGumboBudget(const TLimits &Limits);
    ~TGumboBudget();
    TGumboBudget(const TGumboBudget &) = delete;
    TGumboBudget &operator=(const TGumboBudget &) = delete;

    // The document of Size bytes of UTF-8 at Data, or null when its parse ran over a limit. One parse
    // an object.
    GumboInternalOutput *Parse(const char *Data, size_t Size);

    // Nodes placed so far, and the deepest of them.
    int Nodes() const { return m_nodes; }
    int Deepest() const { return m_deepest; }

private:
    struct alignas(16) Block
    {
        Block *Prev;
        Block *Next;
        size_t Size;
    };

    static void *allocate(void *Self, size_t Size);
    static void deallocate(void *Self, void *Ptr);
    bool settle();
    void releaseAll();

    TLimits m_limits;
    Block *m_blocks = nullptr;
    size_t m_held = 0;
    int m_nodes = 0;
    int m_deepest = 0;
    int m_attributeBlocks = 0; // since the last node's block: the attributes of the tag being read
    int m_mostAttributes = 0;  // of any element placed
    qint64 m_matching = 0;
    // Blocks of a node's size: what may be a node, with its depth once a node already known lists it
    // (-1 until then; the document, the first of a parse, 0). Only those known are read as nodes.
    std::unordered_map<const void *, int> m_candidates;
    const void *m_document = nullptr;
    std::vector<const void *> m_pending; // candidates not yet seen placed
    std::jmp_buf m_escape;
};
