// The entry pool of the dictionaries. A block hands out its free slots from
// the head of its free list, and a slot given back becomes that head again;
// only the last open block takes new entries. The enumeration order follows
// from that: the open blocks' used slots upwards, then each full block
// downwards.
#include "base/cs_dictionary.h"

#include <initializer_list>


#include "base/checked_size.h"
#include "base/sip_hash.h"

namespace {

// Rounded up to a multiple of 8, as the stride is, so that every slot starts at a multiple of 8
// bytes from its block.
constexpr size_t kBlockHeader = (sizeof(CSPoolBlock) + 7) / 8 * 8;

inline unsigned char* slotAt(CSPoolBlock* block, int32_t i)
{
    return reinterpret_cast<unsigned char*>(block) + kBlockHeader
        + static_cast<size_t>(i) * block->stride;
}

// The word in front of each entry has two uses: in a used slot it points to the owning block, in a
// free one to the next free slot.
inline void*& ownerWord(unsigned char* slot)
{
    return *reinterpret_cast<void**>(slot);
}

inline void* entryOf(unsigned char* slot)
{
    return slot + sizeof(void*);
}

void appendBlock(CSPoolList* list, CSPoolBlock* block)
{
    block->prev = list->tail;
    block->next = nullptr;
    if (list->tail)
        list->tail->next = block;
    else
        list->head = block;
    list->tail = block;
    ++list->blocks;
}

// The block must be in this very list, since the list's head, tail and count are adjusted without
// a check.
void unlinkBlock(CSPoolList* list, CSPoolBlock* block)
{
    if (block->prev)
        block->prev->next = block->next;
    else
        list->head = block->next;
    if (block->next)
        block->next->prev = block->prev;
    else
        list->tail = block->prev;
    block->prev = block->next = nullptr;
    --list->blocks;
}

// A block whose free list links its slots in address order.
CSPoolBlock* makeBlock(const CSEntryPool* pool)
{
    // Owner word plus entry, rounded up to 8: with 8-byte pointers an entry of 12 bytes gives (8 +
    // 12 + 7) / 8 * 8 = 24.
    size_t stride = (sizeof(void*) + pool->entrySize + 7) / 8 * 8;
    size_t bytes;
    if (!zbBlockSize(pool->slotsPerBlock, stride, kBlockHeader, &bytes))
        return nullptr;
    CSPoolBlock* block = static_cast<CSPoolBlock*>(zbx_malloc_hook(bytes));
    if (!block)
        return nullptr;
    block->prev = block->next = nullptr;
    block->stride = stride;
    block->freeCount = pool->slotsPerBlock;
    block->freeHead = slotAt(block, 0);
    // The last slot gets null, which ends the free list. Writing every owner word also lets inUse
    // test slots that were never handed out.
    for (int32_t i = 0; i < pool->slotsPerBlock; ++i)
        ownerWord(slotAt(block, i)) = i + 1 < pool->slotsPerBlock ? slotAt(block, i + 1) : nullptr;
    return block;
}

// Used slots hold their block in the owner word; free ones a slot address
// (or null), which never equals the block's own address.
inline bool inUse(CSPoolBlock* block, unsigned char* slot)
{
    return ownerWord(slot) == block;
}

void releaseList(CSPoolList* list, int32_t slotsPerBlock, void (*destroyEntry)(void*))
{
    CSPoolBlock* block = list->head;
    while (block) {
        // Read before the block is freed, because the link lives inside it.
        CSPoolBlock* next = block->next;
        if (destroyEntry) {
            for (int32_t i = 0; i < slotsPerBlock; ++i) {
                unsigned char* slot = slotAt(block, i);
                if (inUse(block, slot))
                    destroyEntry(entryOf(slot));
            }
        }
        zbx_free_hook(block);
        block = next;
    }
    list->head = list->tail = nullptr;
    list->blocks = 0;
}

} // namespace

CSEntryPool* csPoolCreate(size_t entrySize, int32_t slotsPerBlock)
{
    if (slotsPerBlock < 1)
        return nullptr;
    CSEntryPool* pool = static_cast<CSEntryPool*>(zbx_malloc_hook(sizeof(CSEntryPool)));
    if (!pool)
        return nullptr;
    pool->entrySize = entrySize;
    pool->slotsPerBlock = slotsPerBlock;
    pool->full = CSPoolList{nullptr, nullptr, 0};
    pool->open = CSPoolList{nullptr, nullptr, 0};
    pool->live = 0;
    return pool;
}

// Returns uninitialised storage for one entry, or null when a needed block cannot be made. Blocks
// on the open list have at least one free slot, so the tail serves without a search.
void* csPoolTake(CSEntryPool* pool)
{
    if (!pool->open.tail) {
        CSPoolBlock* block = makeBlock(pool);
        if (!block)
            return nullptr;
        appendBlock(&pool->open, block);
    }
    CSPoolBlock* block = pool->open.tail;
    // The last free slot is about to go, so the block changes lists first. With one slot per
    // block, a new block moves to the full list at once.
    if (block->freeCount == 1) {
        unlinkBlock(&pool->open, block);
        appendBlock(&pool->full, block);
    }
    unsigned char* slot = static_cast<unsigned char*>(block->freeHead);
    // The link to the next free slot must be read before the owner word is overwritten with the
    // block.
    block->freeHead = ownerWord(slot);
    --block->freeCount;
    ownerWord(slot) = block;
    ++pool->live;
    return entryOf(slot);
}

// Slots go upwards in full blocks too, unlike in csPoolNextBlock. The next block is read after the
// callbacks, so visit must not take or give entries of this pool, which could relink the blocks.
void csPoolVisit(const CSEntryPool* pool, void (*visit)(void* entry, void* user), void* user)
{
    for (const CSPoolList* list : {&pool->open, &pool->full}) {
        for (CSPoolBlock* block = list->head; block; block = block->next) {
            for (int32_t i = 0; i < pool->slotsPerBlock; ++i) {
                unsigned char* slot = slotAt(block, i);
                if (inUse(block, slot))
                    visit(entryOf(slot), user);
            }
        }
    }
}

// The entry must be in use and come from this pool: its owner word leads straight to the block. No
// destructor runs here, and a block left empty stays allocated until csPoolDestroy.
void csPoolGive(CSEntryPool* pool, void* entry)
{
    unsigned char* slot = static_cast<unsigned char*>(entry) - sizeof(void*);
    CSPoolBlock* block = static_cast<CSPoolBlock*>(ownerWord(slot));
    // A full block that regains a slot becomes the open tail, so the next take reuses this slot.
    if (block->freeCount == 0) {
        unlinkBlock(&pool->full, block);
        appendBlock(&pool->open, block);
    }
    ownerWord(slot) = block->freeHead;
    block->freeHead = slot;
    ++block->freeCount;
    --pool->live;
}

// Fills buffer, which needs room for slotsPerBlock pointers, with one block's entries and returns
// their number, 0 at the end. Phase 0 is a fresh walk, 1 is among the open blocks, 2 among the
// full ones. The walk holds a bare block pointer, so the pool must not change between calls.
int32_t csPoolNextBlock(const CSEntryPool* pool, CSPoolWalk* walk, void** buffer)
{
    if (walk->phase < 2) {
        CSPoolBlock* block = walk->phase == 0 ? pool->open.head : walk->current->next;
        walk->phase = 1;
        for (; block; block = block->next) {
            walk->current = block;
            int32_t n = 0;
            for (int32_t i = 0; i < pool->slotsPerBlock; ++i) {
                unsigned char* slot = slotAt(block, i);
                if (inUse(block, slot))
                    buffer[n++] = entryOf(slot);
            }
            // An open block may have no used slots; it is passed over, since a count of 0 would
            // read as the end.
            if (n > 0)
                return n;
        }
        walk->phase = 2;
        walk->current = pool->full.head;
    } else {
        // Past the last full block the walk stays at its end.
        if (!walk->current)
            return 0;
        walk->current = walk->current->next;
    }
    CSPoolBlock* block = walk->current;
    if (!block)
        return 0;
    int32_t n = 0;
    // Every slot of a full block is used, so no test is needed; four slots come out as 3, 2, 1, 0.
    for (int32_t i = pool->slotsPerBlock - 1; i >= 0; --i)
        buffer[n++] = entryOf(slotAt(block, i));
    return n;
}

// Accepts a null pool. A null destroyEntry frees the blocks without touching their entries.
void csPoolDestroy(CSEntryPool* pool, void (*destroyEntry)(void* entry))
{
    if (!pool)
        return;
    releaseList(&pool->open, pool->slotsPerBlock, destroyEntry);
    releaseList(&pool->full, pool->slotsPerBlock, destroyEntry);
    pool->live = 0;
    zbx_free_hook(pool);
}

uint32_t csStringKeyHash(const ZBStringA& key)
{
    return zbProcessHash32(key.getChars(), static_cast<size_t>(key.getLength()));
}

uint32_t csColorKeyHash(const unsigned char bytes[4])
{
    // Byte 0 goes lowest whatever the machine's byte order: 1, 2, 3, 4 become 0x04030201.
    return zbProcessHashWord(uint64_t(bytes[0]) | (uint64_t(bytes[1]) << 8) | (uint64_t(bytes[2]) << 16)
                             | (uint64_t(bytes[3]) << 24));
}
