// The action records of the movie player. Each record holds one SWF action
// code and the link to the following action of its list, in file order.
// Records are counted (ZBRefClass): every list that links a record and every
// queue slot that holds it keeps one reference; the last release deletes the
// record through its deleting destructor. The reader makes the records and
// fills their fields; the action interpreter runs the codes it knows.
#ifndef KLV_PLAYER_RUNTIME_ACTION_H
#define KLV_PLAYER_RUNTIME_ACTION_H

#include "base/ref_class.h"
#include "base/zbx.h"
#include "player/model/tarray.h"

#include <cstddef>
#include <cstdint>

class ZFMovieClip;

// A text of an action: an owned copy of the bytes with a terminating zero.
struct ZFString {
    char* chars;    // NUL-terminated; owned (hooks); null for no text
    int32_t length; // bytes without the terminator

    ZFString() : chars(nullptr), length(0) {}
    // Frees the text.
    ~ZFString() { release(); }

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Replaces the text by a copy of length bytes (a negative length counts
    // none); the copy gets its terminator. False when memory runs out: the
    // text is then as it was.
    bool assign(char const* text, int32_t length);
    // Frees the text: null, length 0.
    void release();

private:
    ZFString(ZFString const&) = delete;
    ZFString& operator=(ZFString const&) = delete;
};

class ZFAction : public ZBRefClass {
public:
    // The codes that have records of their own or handlers.
    enum Code {
        kNextFrame = 0x04,
        kPreviousFrame = 0x05,
        kPlay = 0x06,
        kStop = 0x07,
        kToggleQuality = 0x08,
        kStopSounds = 0x09,
        kGotoFrame = 0x81,
        kGetURL = 0x83,
        kConstantPool = 0x88,
        kWaitForFrame = 0x8A,
        kSetTarget = 0x8B,
        kGotoLabel = 0x8C,
        kPush = 0x96,
        kJump = 0x99,
        kIf = 0x9D,
        kGotoFrame2 = 0x9F,
    };

    uint8_t code;    // the SWF action code
    ZFAction* next;  // the following action of the same list, or null

    // An action of the code: no successor, no references. Every code without
    // a record of its own is a plain ZFAction.
    explicit ZFAction(uint8_t code_) : code(code_), next(nullptr) {}
    ~ZFAction() override {}

private:
    ZFAction(ZFAction const&) = delete;
    ZFAction& operator=(ZFAction const&) = delete;
};

// Releases each action of a list once, the link of each read before its
// release. Nothing for null.
void zfReleaseActionList(ZFAction* first);

// GotoFrame (0x81).
class ZFAction_GotoFrame : public ZFAction {
public:
    uint16_t frame; // 0-based frame index

    ZFAction_GotoFrame() : ZFAction(kGotoFrame), frame(0) {}
};

// GetURL (0x83): read and kept, never acted on.
class ZFAction_GetURL : public ZFAction {
public:
    ZFString url;
    ZFString window;

    ZFAction_GetURL() : ZFAction(kGetURL) {}
};

// ConstantPool (0x88).
class ZFAction_ConstantPool : public ZFAction {
public:
    ZFTArray<ZFString*> pool; // the strings in file order; owned

    ZFAction_ConstantPool() : ZFAction(kConstantPool) {}
    // Deletes every string, then the table.
    ~ZFAction_ConstantPool() override;
};

// WaitForFrame (0x8A).
class ZFAction_WaitForFrame : public ZFAction {
public:
    uint16_t frame;      // never consulted
    uint8_t skipCount;   // actions skipped after this one
    double firstRunTime; // seconds of the first run; 0 until then

    ZFAction_WaitForFrame() : ZFAction(kWaitForFrame), frame(0), skipCount(0), firstRunTime(0.0) {}
};

// SetTarget (0x8B): a target path, or a clip already resolved (the records
// the clips queue before their own actions).
class ZFAction_SetTarget : public ZFAction {
public:
    ZFString target;   // the path; no text for a resolved record
    ZFMovieClip* clip; // the resolved target; one counted reference, or null

    ZFAction_SetTarget() : ZFAction(kSetTarget), clip(nullptr) {}
    // Releases the clip.
    ~ZFAction_SetTarget() override;
};

// GotoLabel (0x8C).
class ZFAction_GotoLabel : public ZFAction {
public:
    ZFString label;

    ZFAction_GotoLabel() : ZFAction(kGotoLabel) {}
};

// Push (0x96): the type of the first value, and its text for a string.
class ZFAction_Push : public ZFAction {
public:
    uint8_t type;   // SWF value type; 0 string
    ZFString value; // only for type 0

    ZFAction_Push() : ZFAction(kPush), type(0) {}
};

// Jump (0x99).
class ZFAction_Jump : public ZFAction {
public:
    int16_t offset; // bytes

    ZFAction_Jump() : ZFAction(kJump), offset(0) {}
};

// If (0x9D).
class ZFAction_If : public ZFAction {
public:
    int16_t offset; // bytes

    ZFAction_If() : ZFAction(kIf), offset(0) {}
};

// GotoFrame2 (0x9F).
class ZFAction_GotoFrame2 : public ZFAction {
public:
    uint8_t play; // the play flag

    ZFAction_GotoFrame2() : ZFAction(kGotoFrame2), play(0) {}
};

#endif
