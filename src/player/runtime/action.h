// ZFAction: the base of the action records of the movie player. Each record
// holds one SWF action code and the link to the following action of its
// list, in file order. Records are counted (ZBRefClass): every list that
// links a record and every queue slot that holds it keeps one reference;
// the last release deletes the record through its deleting destructor. The
// records with payloads derive from this base.
#ifndef KLV_PLAYER_RUNTIME_ACTION_H
#define KLV_PLAYER_RUNTIME_ACTION_H

#include "base/ref_class.h"

#include <cstdint>

class ZFAction : public ZBRefClass {
public:
    uint8_t code;    // the SWF action code
    ZFAction* next;  // the following action of the same list, or null

    // An action of the code: no successor, no references.
    explicit ZFAction(uint8_t code_) : code(code_), next(nullptr) {}
    ~ZFAction() override {}

private:
    ZFAction(ZFAction const&) = delete;
    ZFAction& operator=(ZFAction const&) = delete;
};

#endif
