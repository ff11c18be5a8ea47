/*
 * Maintains a button's two arrays of owned pointers and the character references its records hold.
 * An entry is built completely or not at all: addRecord and addCondActions undo their work when an
 * allocation or an append fails. The reference addRecord takes is given back by removeRecord or
 * clear, and the destructor goes through clear.
 */
#include "scene/button.h"

#include "base/zbx.h"

void* FGButton::Record::operator new(size_t size) noexcept
{
    // Being noexcept, this operator makes a new expression yield null instead of running the
    // constructor when the hook returns null, so callers must test the result.
    return zbx_malloc_hook(size);
}

void FGButton::Record::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void* FGButton::CondActions::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGButton::CondActions::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGButton::FGButton() : FGChar(kButton), trackAsMenu(false) {}

FGButton::~FGButton()
{
    clear();
}

FGButton::Record* FGButton::addRecord(FGChar* character)
{
    // A record that the button does not hold would be lost with its
    // reference: without room it is not made at all.
    Record* record = new Record();
    if (!record)
        return nullptr;
    if (!records.append(record)) {
        delete record;
        return nullptr;
    }
    // The reference is taken only once the array holds the record, so the failure paths above have
    // nothing to release.
    record->character = character;
    if (character)
        character->addRef();
    return record;
}

FGSWFBuffer* FGButton::addCondActions(int condition)
{
    CondActions* entry = new CondActions();
    if (!entry)
        return nullptr;
    entry->condition = condition;
    entry->actions = new FGSWFBuffer();
    if (!entry->actions || !condActions.append(entry)) {
        // The entry's destructor deletes the action buffer too, so one delete undoes both
        // allocations.
        delete entry;
        return nullptr;
    }
    return entry->actions;
}

bool FGButton::empty() const
{
    for (int i = 0; i < records.count; ++i) {
        FGChar const* c = records.data[i]->character;
        if (c && !c->empty())
            return false;
    }
    return true;
}

void FGButton::markCharacters()
{
    for (int i = 0; i < records.count; ++i) {
        if (records.data[i]->character)
            records.data[i]->character->used = true;
    }
}

void FGButton::removeRecord(int index)
{
    if (index < 0 || index >= records.count)
        return;
    Record* record = records.data[index];
    // Removing index 1 of 4 moves entries 2 and 3 down one slot and leaves a count of 3.
    for (int i = index + 1; i < records.count; ++i)
        records.data[i - 1] = records.data[i];
    --records.count;
    // Record has no destructor that releases the character, so the reference must be dropped
    // before the record is deleted.
    if (record && record->character)
        record->character->unref();
    delete record;
}

void FGButton::clear()
{
    for (int i = 0; i < records.count; ++i) {
        Record* record = records.data[i];
        records.data[i] = nullptr;
        if (record->character)
            record->character->unref();
        delete record;
    }
    records.clear();
    zbDestroyTArray(condActions);
}
