// ZFReader: the button tags (DefineButton, DefineButton2,
// DefineButtonCxform).
#include "player/reader/reader.h"

#include "player/model/dictionary.h"
#include "player/runtime/action.h"
#include "player/runtime/button.h"

namespace {

// The SWF condition bit of a release inside the button.
constexpr uint16_t kReleaseInside = 8;
// The frames of a button's state movie: up, over, down, hit.
constexpr int kStateFrames = 4;

// Appends a condition with the list to the button; the condition (and the
// list with it) is destroyed when that fails.
bool addCondition(ZFButton* button, uint16_t condition, ZFAction* actions)
{
    ZFButton::ActionCondition* c = new ZFButton::ActionCondition();
    if (!c) {
        zfReleaseActionList(actions);
        return false;
    }
    c->condition = condition;
    c->actions = actions;
    if (!button->conditions.append(c)) {
        delete c;
        return false;
    }
    return true;
}

} // namespace

bool ZFReader::readButtonRecords(ZFTArray<ZFButtonRecord>& records, bool withCxform)
{
    for (;;) {
        uint8_t flags = readU8();
        if (overrun)
            return false;
        if (flags == 0)
            return true;
        ZFButtonRecord r;
        r.flags = flags;
        r.characterId = readU16();
        r.depth = readU16();
        r.matrix = readMatrix();
        if (withCxform)
            r.cxform = readCXForm(true);
        else
            r.cxform.setIdentity();
        if (overrun || !records.append(r))
            return false;
    }
}

bool ZFReader::readButton(uint32_t tagLength)
{
    uint16_t id = readU16();
    if (overrun)
        return false;
    ZFTArray<ZFButtonRecord> records;
    // The state movie counts against the load's frame slots like a sprite.
    if (!readButtonRecords(records, false) || !takeFrameSlots(kStateFrames))
        return false;
    ZFButton* button = new ZFButton(id);
    if (!button)
        return false;
    bool ok = button->setRecords(records.data, records.count)
              && addCondition(button, kReleaseInside, readActionList(uint16_t(tagLength)));
    if (!ok || !dictionary->add(button)) {
        delete button;
        return false;
    }
    return true;
}

bool ZFReader::readButton2()
{
    uint16_t id = readU16();
    uint8_t flags = readU8();
    // Only tells whether conditions follow.
    uint16_t actionOffset = readU16();
    if (overrun)
        return false;
    ZFTArray<ZFButtonRecord> records;
    if (!readButtonRecords(records, true) || !takeFrameSlots(kStateFrames))
        return false;
    ZFButton* button = new ZFButton(id);
    if (!button)
        return false;
    button->trackAsMenu = flags & 0x01;
    bool ok = button->setRecords(records.data, records.count);
    // Each condition takes at least its 4 header bytes: the walk ends.
    while (ok && actionOffset != 0) {
        uint16_t size = readU16();
        uint16_t condition = readU16();
        ok = !overrun && addCondition(button, condition, readActionList(size));
        if (size == 0)
            break;
    }
    if (!ok || !dictionary->add(button)) {
        delete button;
        return false;
    }
    return true;
}

bool ZFReader::readButtonCxform()
{
    uint16_t id = readU16();
    if (overrun)
        return false;
    ZFChar* c = id < dictionary->chars.count ? dictionary->chars.data[id] : nullptr;
    if (!c || c->kind != ZFChar::kButton)
        return false;
    ZFCXForm cxform = readCXForm(false);
    if (overrun)
        return false;
    static_cast<ZFButton*>(c)->setCxform(cxform);
    return true;
}
