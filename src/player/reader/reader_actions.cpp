// ZFReader: the action lists of DoAction tags and button conditions.
#include "player/reader/reader.h"

#include "player/runtime/action.h"

namespace {

// Reads a string field into the text; false when it is cut or memory runs
// out.
bool readTextField(ZFReader& reader, ZFString& text)
{
    char const* chars;
    int32_t length;
    return reader.readString(&chars, &length) && text.assign(chars, length);
}

} // namespace

ZFAction* ZFReader::readAction(int64_t remaining, bool* endReached)
{
    uint8_t code = readU8();
    if (overrun)
        return nullptr;
    if (code == 0) {
        *endReached = true;
        return nullptr;
    }
    if (code < 0x80)
        return new ZFAction(code);

    uint32_t declared = readU16();
    if (overrun)
        return nullptr;
    size_t payload = position;
    // A payload that would run past its block stops one byte before the
    // block's end, where the end mark is expected (unsigned comparison: a
    // block already shorter than a header takes the length as it is).
    int64_t effective;
    if (declared <= uint32_t(remaining - 3))
        effective = declared;
    else
        effective = remaining >= 4 ? remaining - 4 : 0;

    ZFAction* action = nullptr;
    bool ok = true;
    switch (code) {
    case ZFAction::kGotoFrame: {
        ZFAction_GotoFrame* a = new ZFAction_GotoFrame();
        if ((action = a))
            a->frame = readU16();
        break;
    }
    case ZFAction::kGetURL: {
        ZFAction_GetURL* a = new ZFAction_GetURL();
        if ((action = a))
            ok = readTextField(*this, a->url) && readTextField(*this, a->window);
        break;
    }
    case ZFAction::kConstantPool: {
        ZFAction_ConstantPool* a = new ZFAction_ConstantPool();
        if (!(action = a))
            break;
        // A pool of more than 127 strings stays empty.
        uint16_t count = readU16();
        for (int i = 0; count <= 127 && i < count && ok; ++i) {
            ZFString* s = new ZFString();
            ok = s && readTextField(*this, *s) && a->pool.append(s);
            if (!ok)
                delete s;
        }
        break;
    }
    case ZFAction::kWaitForFrame: {
        ZFAction_WaitForFrame* a = new ZFAction_WaitForFrame();
        if ((action = a)) {
            a->frame = readU16();
            a->skipCount = readU8();
        }
        break;
    }
    case ZFAction::kSetTarget: {
        ZFAction_SetTarget* a = new ZFAction_SetTarget();
        if ((action = a))
            ok = readTextField(*this, a->target);
        break;
    }
    case ZFAction::kGotoLabel: {
        ZFAction_GotoLabel* a = new ZFAction_GotoLabel();
        if ((action = a))
            ok = readTextField(*this, a->label);
        break;
    }
    case ZFAction::kPush: {
        // Only the first value's type is kept, and its text for a string.
        ZFAction_Push* a = new ZFAction_Push();
        if ((action = a)) {
            a->type = readU8();
            if (a->type == 0 && !overrun)
                ok = readTextField(*this, a->value);
        }
        break;
    }
    case ZFAction::kJump: {
        ZFAction_Jump* a = new ZFAction_Jump();
        if ((action = a))
            a->offset = int16_t(readU16());
        break;
    }
    case ZFAction::kIf: {
        ZFAction_If* a = new ZFAction_If();
        if ((action = a))
            a->offset = int16_t(readU16());
        break;
    }
    case ZFAction::kGotoFrame2: {
        ZFAction_GotoFrame2* a = new ZFAction_GotoFrame2();
        if ((action = a))
            a->play = readU8() != 0 ? 1 : 0;
        break;
    }
    default:
        action = new ZFAction(code);
        break;
    }
    if (!action)
        return nullptr;
    // Whatever the record read, the next action starts after the payload
    // as its length gives it: values of a Push beyond the first, a scene
    // bias of GotoFrame2, the bodies of actions not read.
    size_t room = payload < limit ? limit - payload : 0;
    if (!ok || overrun || uint64_t(effective) > uint64_t(room)) {
        delete action;
        return nullptr;
    }
    position = payload + size_t(effective);
    alignToByte();
    return action;
}

ZFAction* ZFReader::readActionList(int64_t remaining)
{
    ZFAction* first = nullptr;
    ZFAction* last = nullptr;
    bool endReached = false;
    for (;;) {
        size_t before = position;
        ZFAction* action = readAction(remaining, &endReached);
        if (!action)
            break;
        action->addRef();
        if (last)
            last->next = action;
        else
            first = action;
        last = action;
        remaining -= int64_t(position - before);
    }
    // An action cut by the block's end ends the list; the list stands.
    overrun = false;
    return first;
}
