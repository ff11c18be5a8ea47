// FGButton: the interactive character (kind 6): button records, each naming
// a character drawn in some of the four button states, and condition
// actions, each a mouse-transition condition with the action records to run.
// The movie writer writes it as a DefineButton2 tag.
#ifndef KLV_SCENE_BUTTON_H
#define KLV_SCENE_BUTTON_H

#include "base/tarray.h"
#include "scene/character.h"
#include "scene/geometry.h"
#include "scene/swf_buffer.h"

#include <cstddef>
#include <cstdint>

class FGButton : public FGChar {
public:
    // Condition words of the chart events (the published transition flags,
    // CondOverDownToIdle as bit 8).
    enum Condition {
        kPress = 0x4,          // OverUpToOverDown
        kRelease = 0x8,        // OverDownToOverUp
        kReleaseOutside = 0x40, // OutDownToIdle
        kRollOver = 0x1,       // IdleToOverUp
        kRollOut = 0x2,        // OverUpToIdle
        kDragOver = 0xA0,      // IdleToOverDown and OutDownToOverDown
        kDragOut = 0x110,      // OverDownToOutDown and OverDownToIdle
    };

    struct Record {
        bool hitTest;       // state bit 0x08
        bool down;          // state bit 0x04
        bool over;          // state bit 0x02
        bool up;            // state bit 0x01
        uint16_t depth;     // place depth inside the button
        FGMatrix matrix;    // identity by default
        FGCXForm cxform;    // neutral by default; the writer scales terms by 256
        FGChar* character;  // drawn character; the record holds one reference

        Record() : hitTest(false), down(false), over(false), up(false), depth(0), character(nullptr) {}

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block) noexcept;
    };

    struct CondActions {
        int32_t condition;     // 16-bit condition word
        FGSWFBuffer* actions;  // action records without the closing End action; owned

        CondActions() : condition(0), actions(nullptr) {}
        ~CondActions() { delete actions; }
        CondActions(CondActions const&) = delete;
        CondActions& operator=(CondActions const&) = delete;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block) noexcept;
    };

    bool trackAsMenu;                   // the DefineButton2 flag; false
    ZBTArray<Record*> records;          // in drawing order; owned
    ZBTArray<CondActions*> condActions; // in order; owned

    FGButton();
    // clear(), then the base releases the name.
    ~FGButton() override;

    // Appends a record for character (whose count grows by one) and returns
    // it for the caller to fill in: no state flags, depth 0, identity
    // matrix, neutral colour transform. Null, with nothing added and no
    // reference taken, when memory runs out.
    Record* addRecord(FGChar* character);
    // Takes record index out of the list, releasing its reference to its
    // character; the records after it keep their order. Nothing for an
    // index outside the list.
    void removeRecord(int index);
    // Appends an entry with the condition word and a new empty action
    // buffer and returns the buffer (owned by the button) for the caller to
    // fill. Null, with nothing added, when memory runs out.
    FGSWFBuffer* addCondActions(int condition);
    // True when the character of every record is empty (or missing); true
    // without records.
    bool empty() const override;
    // Sets used on the character of every record.
    void markCharacters();
    // Releases every record (and its character reference) and every
    // condition-actions entry, and empties both arrays.
    void clear();
};

#endif
