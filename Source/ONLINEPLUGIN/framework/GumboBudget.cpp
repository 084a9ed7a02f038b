#include "GumboBudget.h"

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int NotPlaced = -1;

// The elements the parser keeps in its list of active formatting elements.
bool isFormatting(GumboTag Tag)
{
    switch (Tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
        return true;
    default:
        return false;
    }
}

// The value of type T a block holds at Offset, copied as bytes: how a block not known to be a node is
// looked at.
template <class T> T bytesAt(const void *Block, size_t Offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(Block) + Offset, sizeof value);
    return value;
}

} // namespace

TGumboBudget::TGumboBudget(const TLimits &Limits) : m_limits(Limits) {}

TGumboBudget::~TGumboBudget() { releaseAll(); }

GumboOutput *TGumboBudget::Parse(const char *Data, size_t Size)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &TGumboBudget::allocate;
    options.deallocator = &TGumboBudget::deallocate;
    options.userdata = this;
    options.max_errors = 0; // nobody reads them
    // The parser is C and keeps nothing outside its blocks, so leaving it from inside an allocation
    // and freeing every block ends it cleanly.
    if (setjmp(m_escape) != 0) {
        releaseAll();
        return nullptr;
    }
    GumboOutput *out = gumbo_parse_with_options(&options, Data, Size);
    if (!settle()) {
        releaseAll();
        return nullptr;
    }
    // Only the parse needs to know its nodes.
    std::unordered_map<const void *, int>().swap(m_candidates);
    std::vector<const void *>().swap(m_pending);
    return out;
}

void *TGumboBudget::allocate(void *Self, size_t Size)
{
    auto *self = static_cast<TGumboBudget *>(Self);
    // Ends the reading of a tag with far too many attributes before the tag is done: an attribute's
    // value may be a text of the attribute's size, two blocks each at most. Its element says exactly.
    if (Size == sizeof(GumboAttribute) && ++self->m_attributeBlocks > 2 * self->m_limits.Attributes)
        std::longjmp(self->m_escape, 1);
    if (!self->settle() || Size > self->m_limits.Bytes || self->m_held + sizeof(Block) + Size > self->m_limits.Bytes)
        std::longjmp(self->m_escape, 1);
    auto *b = static_cast<Block *>(std::malloc(sizeof(Block) + Size));
    if (!b)
        std::longjmp(self->m_escape, 1);
    b->Prev = nullptr;
    b->Next = self->m_blocks;
    b->Size = Size;
    if (self->m_blocks)
        self->m_blocks->Prev = b;
    self->m_blocks = b;
    self->m_held += sizeof(Block) + Size;
    void *p = b + 1;
    if (Size == sizeof(GumboNode)) {
        self->m_attributeBlocks = 0;
        // Cleared, so that what is read of it before the parser fills it in is no stale pointer.
        std::memset(p, 0, Size);
        if (!self->m_document) {
            self->m_document = p;
            self->m_candidates.emplace(p, 0);
        } else {
            self->m_candidates.emplace(p, NotPlaced);
            self->m_pending.push_back(p);
        }
    }
    return p;
}

void TGumboBudget::deallocate(void *Self, void *Ptr)
{
    if (!Ptr)
        return;
    auto *self = static_cast<TGumboBudget *>(Self);
    Block *b = static_cast<Block *>(Ptr) - 1;
    if (b->Prev)
        b->Prev->Next = b->Next;
    else
        self->m_blocks = b->Next;
    if (b->Next)
        b->Next->Prev = b->Prev;
    self->m_held -= sizeof(Block) + b->Size;
    if (b->Size == sizeof(GumboNode))
        self->m_candidates.erase(Ptr);
    std::free(b);
}

// Looks at the blocks of a node's size made since the last look. Such a block is a node once a node
// already known (the document first) lists it among its children at the index the block names: only
// then is it read as a node, and it gets its depth. Until then it is only copied as bytes (it may be a
// text or a vector's array of that size): a block naming a known node as its parent that does not list
// it yet, or naming one still to be placed, waits; one naming no block of a node's size is no node.
// False when the nodes placed and waiting, or the depth, run over the limits.
bool TGumboBudget::settle()
{
    size_t kept = 0;
    for (const void *p : m_pending) {
        const auto it = m_candidates.find(p);
        if (it == m_candidates.end() || it->second != NotPlaced)
            continue;
        const void *named = bytesAt<const void *>(p, offsetof(GumboNode, parent));
        if (!named) {
            m_pending[kept++] = p;
            continue;
        }
        const auto parent = m_candidates.find(named);
        if (parent == m_candidates.end()) {
            m_candidates.erase(it);
            continue;
        }
        if (parent->second == NotPlaced) {
            m_pending[kept++] = p;
            continue;
        }
        // A known node: read as one.
        const auto *up = static_cast<const GumboNode *>(named);
        if (up->type != GUMBO_NODE_DOCUMENT && up->type != GUMBO_NODE_ELEMENT && up->type != GUMBO_NODE_TEMPLATE) {
            m_candidates.erase(it);
            continue;
        }
        const GumboVector &kids = up->type == GUMBO_NODE_DOCUMENT ? up->v.document.children : up->v.element.children;
        const size_t index = bytesAt<size_t>(p, offsetof(GumboNode, index_within_parent));
        if (index > kids.length) {
            m_candidates.erase(it);
            continue;
        }
        if (index == kids.length || kids.data[index] != p) {
            m_pending[kept++] = p;
            continue;
        }
        // Listed by a known node: a node from now on.
        const auto *n = static_cast<const GumboNode *>(p);
        it->second = parent->second + 1;
        ++m_nodes;
        if (it->second > m_deepest)
            m_deepest = it->second;
        if (n->type == GUMBO_NODE_ELEMENT) {
            const int attributes = int(n->v.element.attributes.length);
            m_mostAttributes = qMax(m_mostAttributes, attributes);
            if (attributes > m_limits.Attributes)
                return false;
            if (attributes > 0 && isFormatting(n->v.element.tag))
                m_matching += qint64(it->second) * attributes * m_mostAttributes;
        }
    }
    m_pending.resize(kept);
    return m_deepest <= m_limits.Depth && m_nodes + int(m_pending.size()) <= m_limits.Nodes && m_matching <= m_limits.Matching;
}

void TGumboBudget::releaseAll()
{
    while (m_blocks) {
        Block *next = m_blocks->Next;
        std::free(m_blocks);
        m_blocks = next;
    }
    m_held = 0;
    m_candidates.clear();
    m_pending.clear();
    m_document = nullptr;
}
