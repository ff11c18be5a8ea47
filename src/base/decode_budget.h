// The budget of one load of outside input: the bytes the load may decode or
// build from what it reads. A reader takes the size of each block off the
// budget before it makes the block, so a small input that claims or
// inflates to much more fails when the budget is spent instead of taking
// the memory.
#ifndef KLV_BASE_DECODE_BUDGET_H
#define KLV_BASE_DECODE_BUDGET_H

#include <cstdint>

class ZBDecodeBudget {
public:
    // A budget of bytes.
    explicit ZBDecodeBudget(uint64_t bytes) : left(bytes), passed(false) {}

    // Takes bytes off the budget: true when they were left; otherwise
    // nothing is taken, the budget counts as passed and every later take
    // fails too.
    bool take(uint64_t bytes)
    {
        if (passed || bytes > left) {
            passed = true;
            return false;
        }
        left -= bytes;
        return true;
    }
    // Whether a take was refused.
    bool wasPassed() const { return passed; }
    // The bytes still to take.
    uint64_t remaining() const { return left; }

private:
    uint64_t left; // bytes still to take
    bool passed;   // a take was refused
};

#endif
